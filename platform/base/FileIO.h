#pragma once
// Whole-file reading and safe writing.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Writes the bytes to a temporary file beside path, flushes it to disk and
// renames it over path. On any failure path is left as it was, the temporary
// file is removed, error (when given) says why, and the result is false.
bool WriteFileAtomic(const std::filesystem::path& path, const void* data, std::size_t size,
                     std::string* error = nullptr);

// Reads a whole file; false (and error) when it cannot be read or is larger than maxSize.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string* error = nullptr,
                   uint64_t maxSize = UINT64_MAX);
