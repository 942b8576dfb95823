// ZIP images on arbitrary bytes, as a compressed drawing file or undo step is read back.

#include "platform/base/ZipImage.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
// Large enough for the corpus; small enough that a bomb cannot stall the run.
constexpr uint64_t kMaxEntrySize = 4u << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out = {0x5A};
    if (ZipExtractFirstEntry(data, size, out, kMaxEntrySize)) {
        if (out.size() > kMaxEntrySize)
            std::abort();
    } else if (out.size() != 1 || out[0] != 0x5A) {
        // A failed extraction leaves the output as it was.
        std::abort();
    }
    // The bound of archives from outside: never more than that many bytes per stored byte.
    constexpr ZipInflationRatio kRatio{64, 4096};
    std::vector<uint8_t> bounded = {0x5A};
    if (ZipExtractFirstEntry(data, size, bounded, kMaxEntrySize, kRatio)) {
        if (bounded.size() > size * kRatio.perStoredByte + kRatio.floor || bounded != out)
            std::abort();
    } else if (bounded.size() != 1 || bounded[0] != 0x5A) {
        std::abort();
    }
    IsZipSignature(data, size);
    return 0;
}
