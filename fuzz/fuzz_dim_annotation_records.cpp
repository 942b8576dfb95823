// The tolerance frame, leader, angular and arc length dimension record readers
// on arbitrary bytes (the first byte chooses which). A record that reads must
// write back to bytes that read again and write the same; one that does not
// read leaves the record as it was.

#include "core/model/annotation/CDimAngular.h"
#include "core/model/annotation/CDimArcLength.h"
#include "core/model/annotation/CDimLeader.h"
#include "core/model/annotation/CDimTolerance.h"
#include "platform/base/CMioMemFile.h"

#include <cstdint>
#include <vector>

namespace {

template <class Record>
std::vector<uint8_t> Bytes(const Record& r)
{
    CMioMemFile out;
    r.Write(out);
    return out.Detach();
}

template <class Record>
void Check(const uint8_t* data, size_t size)
{
    Record r;
    const std::vector<uint8_t> before = Bytes(r);
    CMioMemFile file(std::vector<uint8_t>(data, data + size), 0);
    if (!r.Read(file)) {
        if (Bytes(r) != before)
            __builtin_trap();
        return;
    }
    const std::vector<uint8_t> first = Bytes(r);
    Record again;
    CMioMemFile back(first, 0);
    if (!again.Read(back) || Bytes(again) != first)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] & 3) {
    case 0: Check<CToleranceData>(data + 1, size - 1); break;
    case 1: Check<CLeaderData>(data + 1, size - 1); break;
    case 2: Check<CAngularDimData>(data + 1, size - 1); break;
    default: Check<CArcLengthDimData>(data + 1, size - 1); break;
    }
    return 0;
}
