// Memory-file readers on arbitrary bytes: strings and rectangles, as records are read.

#include "core/geometry/CRect2D.h"
#include "platform/base/CMioMemFile.h"

#include <cstdint>
#include <vector>

// Treats the input as a run of records, each a kind byte and its payload, until a read fails or
// 1000 are done.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMioMemFile file(std::vector<uint8_t>(data, data + size), 0);
    for (int guard = 0; guard < 1000 && !file.Failed(); ++guard) {
        uint8_t kind = 0;
        if (!file.ReadUInt8(kind))
            break;
        // Only the low bit counts: 4 reads a string, 7 a rectangle.
        if (kind % 2 == 0) {
            std::string text;
            ReadStringFromMemFile(file, text);
        } else {
            CRect2D r;
            if (!r.Read(file))
                break;
        }
    }
    return 0;
}
