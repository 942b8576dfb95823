/*
 * Packs one block of bytes into a single-entry ZIP archive in memory and unpacks the first entry
 * of such an archive, with two quick checks for telling ZIP data by its signatures. Both
 * directions run minizip over a ZipMemStream local to the call, so no state outlives it, and the
 * caller's output is replaced only on success.
 */
#include "platform/base/ZipImage.h"

#include <algorithm>
#include <cstring>
#include <zip.h>

#include "platform/base/ZipMemIo.h"

namespace {

constexpr std::size_t kChunk = 1 << 20;

}  // namespace

bool IsZipSignature(const uint8_t* data, std::size_t size)
{
    return size >= 2 && data[0] == 'P' && data[1] == 'K';
}

bool HasZipEndRecord(const uint8_t* tail, std::size_t size)
{
    constexpr uint8_t kEndSignature[4] = {'P', 'K', 5, 6};
    constexpr std::size_t kEndRecordBytes = 22;
    if (size < kEndRecordBytes)
        return false;
    // Searches backward from the last offset where a whole record fits, since a comment may follow
    // it. With size 22 only offset 0 is tried.
    for (std::size_t at = size - kEndRecordBytes + 1; at-- > 0;)
        if (std::memcmp(tail + at, kEndSignature, sizeof kEndSignature) == 0)
            return true;
    return false;
}

bool ZipCreateImage(const uint8_t* data, std::size_t size, const std::string& entryName, std::vector<uint8_t>& image,
                    const ZipProgress& progress)
{
    std::vector<uint8_t> bytes;
    // Only a first guess to save regrowing; the stream enlarges the vector as needed.
    bytes.reserve(size / 2 + 1000);
    ZipMemStream stream;
    stream.bytes = &bytes;
    stream.writing = true;
    zlib_filefunc64_def funcs = ZipMemFuncs(stream);
    zipFile zf = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &funcs);
    if (zf == nullptr)
        return false;

    zip_fileinfo info{};
    bool ok = zipOpenNewFileInZip64(zf, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, size >= 0xffffffffu ? 1 : 0) == ZIP_OK;
    for (std::size_t done = 0; ok && done < size;) {
        const std::size_t n = std::min(kChunk, size - done);
        ok = zipWriteInFileInZip(zf, data + done, static_cast<unsigned>(n)) == ZIP_OK;
        done += n;
        if (ok && progress)
            progress(done, size);
    }
    if (ok)
        ok = zipCloseFileInZip(zf) == ZIP_OK;
    // Closed even after a failure, because this also frees the handle.
    const bool closed = zipClose(zf, nullptr) == ZIP_OK;
    if (!ok || !closed || stream.error)
        return false;
    image = std::move(bytes);
    return true;
}

bool ZipExtractFirstEntry(const uint8_t* image, std::size_t size, std::vector<uint8_t>& out, uint64_t maxSize,
                          const ZipInflationRatio& ratio)
{
    ZipMemStream stream;
    stream.data = image;
    stream.size = size;
    zlib_filefunc64_def funcs = ZipMemFuncs(stream);
    unzFile uf = unzOpen2_64("memory", &funcs);
    if (uf == nullptr)
        return false;
    bool ok = unzGoToFirstFile(uf) == UNZ_OK;
    unz_file_info64 info{};
    if (ok)
        ok = unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
    uint64_t bound = maxSize;
    if (ok && ratio.perStoredByte != 0) {
        // The header may claim more stored bytes than the archive has, which would raise the
        // bound, so the claim is capped at size. With 100 stored bytes, perStoredByte 1000 and
        // floor 4096, the bound is 104096, or maxSize if that is lower.
        const uint64_t stored = std::min<uint64_t>(info.compressed_size, size);
        bound = std::min(bound, stored * ratio.perStoredByte + ratio.floor);
    }
    if (ok)
        ok = ZipReadCurrentEntry(uf, info, bound, out);
    unzClose(uf);
    return ok;
}
