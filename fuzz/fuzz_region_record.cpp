// The region body reader on arbitrary bytes: the record's fields, the
// outline's path block and the island path blocks. A body that reads must
// write back to bytes that read again and write the same; one that does not
// read must leave the entity it was read into as it was.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "platform/base/CMioMemFile.h"

#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> Body(const CCurve& c)
{
    CMioMemFile out;
    WriteRegionBody(c, out);
    return out.Detach();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CCurve entity(1);
    CMioMemFile file(std::vector<uint8_t>(data, data + size), 0);
    if (!ReadRegionBody(entity, file)) {
        if (entity.GetKind() != CurveKind::Empty || entity.GetRecord() || entity.GetPath(1))
            __builtin_trap();
        return 0;
    }
    const std::vector<uint8_t> once = Body(entity);
    CCurve again(1);
    CMioMemFile second(once, 0);
    if (!ReadRegionBody(again, second) || Body(again) != once)
        __builtin_trap();
    // Whatever was read answers the region's questions without failing.
    IsValidRegion(again);
    GetRegionCentroid(again);
    return 0;
}
