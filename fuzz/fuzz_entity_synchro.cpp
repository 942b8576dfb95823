// An entity record followed by its synchro lists, on arbitrary bytes. What
// reads must write back to bytes that read again and write the same; what
// does not read must leave the entity it was read into as it was.

#include "core/model/entities/CCurve.h"
#include "core/model/collection/SynchroPoints.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Reporter.h"
#include "SilentReporter.h"

#include <cstdint>
#include <vector>

namespace {

// Refused versions are expected here; keep them off the output.
SilentReporter g_silent;

std::vector<uint8_t> Record(const CCurve& c)
{
    CMioMemFile out;
    WriteWithSynchro(c, out);
    return out.Detach();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_silent);
    CCurve entity(3);
    entity.MakeCircle(1.0, 2.0, 3.0);
    entity.SyncPoints().emplace_back();
    CMioMemFile file(std::vector<uint8_t>(data, data + size), 0);
    if (!ReadWithSynchro(entity, file)) {
        if (entity.GetKind() != CurveKind::Circle || entity.id != 3 || entity.GetSyncPoints().size() != 1)
            __builtin_trap();
    } else {
        const std::vector<uint8_t> once = Record(entity);
        CCurve again(1);
        CMioMemFile second(once, 0);
        if (!ReadWithSynchro(again, second) || Record(again) != once)
            __builtin_trap();
        UpdateSynchroPoints(again);
    }
    SetReporter(nullptr);
    return 0;
}
