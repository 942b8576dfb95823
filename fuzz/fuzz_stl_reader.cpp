// The STL reader on arbitrary bytes: it must end without fault and either keep
// whole solids or refuse with nothing kept; a binary solid never holds more
// triangles than the bytes can carry, and what was read writes out and reads
// back to as many triangles.

#include "mesh/CStlFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CStlFile file;
    const bool read = file.ReadBytes(bytes, "fuzz", "fuzz.stl");
    if (read == file.solids.empty())
        std::abort();
    std::size_t triangles = 0;
    for (const auto& solid : file.solids) {
        triangles += solid->triangles.size();
        solid->GetStatistics();
    }
    // Text facets take more than 50 bytes each, binary records exactly 50.
    if (triangles > size / stl_format::kRecordBytes)
        std::abort();
    if (read) {
        const std::string written = file.BinaryBytes();
        CStlFile back;
        if (!back.ReadBytes(written, "back", "back.stl") || back.solids.size() != 1 ||
            back.solids[0]->triangles.size() != triangles)
            std::abort();
    }
    return 0;
}
