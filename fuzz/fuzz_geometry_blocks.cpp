// The geometry blocks of drawing and part files on arbitrary bytes: point lists
// (both forms), the drawing base point and the named views, each read from the
// start of the input as its reader would meet it.

#include "core/geometry/CDrawingBasePoint.h"
#include "core/geometry/CNamedObjectMap.h"
#include "core/geometry/CPointList.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Reporter.h"
#include "SilentReporter.h"

#include <cstdint>
#include <vector>

namespace {

// Refused versions are expected here; keep them off the output.
SilentReporter g_silent;

CMioMemFile FileOf(const uint8_t* data, size_t size)
{
    return CMioMemFile(std::vector<uint8_t>(data, data + size), 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_silent);
    {
        CMioMemFile file = FileOf(data, size);
        CPointList list;
        if (list.Load(file)) {
            // What was read writes back to the same bytes.
            CMioMemFile out;
            list.WriteXY(out);
            if (out.GetLength() != file.GetPosition())
                __builtin_trap();
        }
    }
    {
        CMioMemFile file = FileOf(data, size);
        CPointList list;
        list.AddPoint(1, 2);
        const int count = list.Read(file);
        if (count >= 0 && count != list.GetSize())
            __builtin_trap();
        if (count < 0 && list.GetSize() != 1)
            __builtin_trap();
    }
    {
        CMioMemFile file = FileOf(data, size);
        CDrawingBasePoint basePoint;
        basePoint.Read(file);
    }
    {
        CMioMemFile file = FileOf(data, size);
        CNamedObjectMap views;
        if (views.Read(file)) {
            CMioMemFile out;
            views.Write(out);
            out.SeekToBegin();
            CNamedObjectMap again;
            if (!again.Read(out) || again.GetCount() != views.GetCount())
                __builtin_trap();
        }
    }
    SetReporter(nullptr);
    return 0;
}
