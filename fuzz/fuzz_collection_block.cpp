// The collection block reader on arbitrary bytes: as a drawing's collection
// (with its tables) and as a block definition's (tables borrowed). A block that
// reads must write back to a block that reads again to the same entities and
// the same length (coordinates may move by a rounding step through the path
// library); one that does not read must leave the collection as it was.

#include "core/model/collection/CQVKCurves.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Reporter.h"
#include "SilentReporter.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Refusals are expected here; keep them off the output.
SilentReporter g_silent;

std::vector<uint8_t> Written(const CQVKCurves& c)
{
    CMioMemFile out;
    c.WriteToMemFile(out, false, false);
    return out.Detach();
}

void Check(CQVKCurves& c, const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> before = Written(c);
    CMioMemFile file(std::vector<uint8_t>(data, data + size), 0);
    if (!c.ReadFromMemFile(file, false, true, false, false)) {
        if (Written(c) != before)
            __builtin_trap();
        return;
    }
    const std::vector<uint8_t> once = Written(c);
    // Erased entities of an undo file are read but never written.
    std::vector<std::pair<int32_t, int16_t>> entities;
    for (int i = 0; i < c.GetSize(); ++i)
        if (!c.GetAt(i)->IsErased())
            entities.emplace_back(c.GetAt(i)->id, c.GetAt(i)->kind);
    CMioMemFile again(once, 0);
    if (!c.ReadFromMemFile(again, false, true, false, false) || Written(c).size() != once.size())
        __builtin_trap();
    if (c.GetSize() != static_cast<int>(entities.size()))
        __builtin_trap();
    for (int i = 0; i < c.GetSize(); ++i)
        if (c.GetAt(i)->id != entities[static_cast<std::size_t>(i)].first ||
            c.GetAt(i)->kind != entities[static_cast<std::size_t>(i)].second)
            __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_silent);
    {
        CQVKCurves drawing;
        drawing.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Line);
        Check(drawing, data, size);
    }
    {
        CQVKCurves owner;
        auto block = CQVKCurves::CreateSharingTables(&owner);
        Check(*block, data, size);
    }
    SetReporter(nullptr);
    return 0;
}
