#pragma once
// What the fuzz targets that read a file from the temporary folder share: a
// file name of this process, and the input written there as it came.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzz_scratch {

// temp/<prefix><pid><name>: a second fuzzer running at once writes its own.
inline std::filesystem::path ScratchFile(const char* prefix, const char* name)
{
    return std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()) + name);
}

inline bool WriteAll(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace fuzz_scratch
