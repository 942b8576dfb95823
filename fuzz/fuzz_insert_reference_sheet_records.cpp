// The block insert, external reference and print sheet record readers on
// arbitrary bytes (the first byte chooses which).

#include "core/model/collection/BlockInsert.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/drawing/ExternalReference.h"
#include "RecordFuzzCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0: CheckRecordReader<CInsertData>(data + 1, size - 1); break;
    case 1: CheckRecordReader<CXrefData>(data + 1, size - 1); break;
    default: CheckRecordReader<CPrintSheetData>(data + 1, size - 1); break;
    }
    return 0;
}
