// The tolerance frame, leader, angular and arc length dimension record readers
// on arbitrary bytes (the first byte chooses which). A record that reads must
// write back to bytes that read again and write the same; one that does not
// read leaves the record as it was.

#include "core/model/annotation/CDimAngular.h"
#include "core/model/annotation/CDimArcLength.h"
#include "core/model/annotation/CDimLeader.h"
#include "core/model/annotation/CDimTolerance.h"
#include "RecordFuzzCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] & 3) {
    case 0: CheckRecordReader<CToleranceData>(data + 1, size - 1); break;
    case 1: CheckRecordReader<CLeaderData>(data + 1, size - 1); break;
    case 2: CheckRecordReader<CAngularDimData>(data + 1, size - 1); break;
    default: CheckRecordReader<CArcLengthDimData>(data + 1, size - 1); break;
    }
    return 0;
}
