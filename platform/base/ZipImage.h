#pragma once
// ZIP archives of one entry, in memory and on disk (the compressed form of
// memory files: one entry "a.dat", no password).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Called while deflating with the bytes done and the total.
using ZipProgress = std::function<void(uint64_t done, uint64_t total)>;

// Builds a ZIP archive in memory holding data as the entry entryName.
bool ZipCreateImage(const uint8_t* data, std::size_t size, const std::string& entryName, std::vector<uint8_t>& image,
                    const ZipProgress& progress = {});

// How far an entry from outside may inflate beyond its stored (deflated) bytes:
// at most perStoredByte bytes for each of them plus floor. None by default, for
// archives this program made itself.
struct ZipInflationRatio {
    uint64_t perStoredByte = 0;
    uint64_t floor = 0;
};

// Extracts the first entry of a ZIP archive held in memory. An entry that inflates
// to more than maxSize bytes fails, whatever its header claims: a few bytes of
// archive can inflate to gigabytes, so every caller names the bound it expects.
// With a ratio the bound is lower still for an entry of few stored bytes. An
// entry whose header states more than the bound fails before it is inflated,
// and inflating stops as soon as the entry passes the bound or the size its
// header states. A damaged archive (bad CRC, truncated data) fails too; out
// changes only on success.
bool ZipExtractFirstEntry(const uint8_t* image, std::size_t size, std::vector<uint8_t>& out, uint64_t maxSize,
                          const ZipInflationRatio& ratio = {});

// True when the bytes begin like a ZIP archive ("PK").
bool IsZipSignature(const uint8_t* data, std::size_t size);

// How many bytes from its end hold a ZIP archive's end record wherever it is
// (the record and the longest comment after it).
inline constexpr std::size_t kZipEndRecordReach = 22 + 0xFFFF;
// True when the bytes (the last ones of a file) hold an archive's end record:
// without it no entry can be found, whatever comes before.
bool HasZipEndRecord(const uint8_t* tail, std::size_t size);
