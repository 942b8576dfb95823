#include "platform/base/ZipImage.h"

#include <algorithm>
#include <cstring>
#include <zip.h>
#include <unzip.h>

namespace {

// A growable byte stream that minizip reads and writes through its I/O hooks.
struct MemStream {
    std::vector<uint8_t>* bytes = nullptr;  // writing
    const uint8_t* data = nullptr;          // reading
    std::size_t size = 0;
    std::size_t pos = 0;
    bool writing = false;
    bool error = false;

    std::size_t Size() const { return writing ? bytes->size() : size; }
};

voidpf ZCALLBACK MemOpen(voidpf opaque, const void* /*name*/, int /*mode*/)
{
    return opaque;
}

uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buf, uLong n)
{
    auto* s = static_cast<MemStream*>(stream);
    const uint8_t* src = s->writing ? s->bytes->data() : s->data;
    const std::size_t left = s->pos < s->Size() ? s->Size() - s->pos : 0;
    const std::size_t count = std::min<std::size_t>(n, left);
    if (count > 0)
        std::memcpy(buf, src + s->pos, count);
    s->pos += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK MemWrite(voidpf, voidpf stream, const void* buf, uLong n)
{
    auto* s = static_cast<MemStream*>(stream);
    if (!s->writing) {
        s->error = true;
        return 0;
    }
    if (s->pos + n > s->bytes->size())
        s->bytes->resize(s->pos + n);
    std::memcpy(s->bytes->data() + s->pos, buf, n);
    s->pos += n;
    return n;
}

ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf stream)
{
    return static_cast<MemStream*>(stream)->pos;
}

long ZCALLBACK MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* s = static_cast<MemStream*>(stream);
    uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = s->Size(); break;
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    default: return -1;
    }
    const uint64_t target = base + offset;
    if (target > s->Size() && !s->writing)
        return -1;
    s->pos = static_cast<std::size_t>(target);
    return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK MemError(voidpf, voidpf stream)
{
    return static_cast<MemStream*>(stream)->error ? 1 : 0;
}

zlib_filefunc64_def MemFuncs(MemStream& s)
{
    zlib_filefunc64_def f{};
    f.zopen64_file = MemOpen;
    f.zread_file = MemRead;
    f.zwrite_file = MemWrite;
    f.ztell64_file = MemTell;
    f.zseek64_file = MemSeek;
    f.zclose_file = MemClose;
    f.zerror_file = MemError;
    f.opaque = &s;
    return f;
}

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
    for (std::size_t at = size - kEndRecordBytes + 1; at-- > 0;)
        if (std::memcmp(tail + at, kEndSignature, sizeof kEndSignature) == 0)
            return true;
    return false;
}

bool ZipCreateImage(const uint8_t* data, std::size_t size, const std::string& entryName, std::vector<uint8_t>& image,
                    const ZipProgress& progress)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(size / 2 + 1000);
    MemStream stream;
    stream.bytes = &bytes;
    stream.writing = true;
    zlib_filefunc64_def funcs = MemFuncs(stream);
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
    const bool closed = zipClose(zf, nullptr) == ZIP_OK;
    if (!ok || !closed || stream.error)
        return false;
    image = std::move(bytes);
    return true;
}

bool ZipExtractFirstEntry(const uint8_t* image, std::size_t size, std::vector<uint8_t>& out, uint64_t maxSize,
                          const ZipInflationRatio& ratio)
{
    MemStream stream;
    stream.data = image;
    stream.size = size;
    zlib_filefunc64_def funcs = MemFuncs(stream);
    unzFile uf = unzOpen2_64("memory", &funcs);
    if (uf == nullptr)
        return false;
    bool ok = unzGoToFirstFile(uf) == UNZ_OK;
    unz_file_info64 info{};
    if (ok)
        ok = unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
    uint64_t bound = maxSize;
    if (ok && ratio.perStoredByte != 0) {
        const uint64_t stored = std::min<uint64_t>(info.compressed_size, size);
        bound = std::min(bound, stored * ratio.perStoredByte + ratio.floor);
    }
    // The header's size is checked first and then held to: an entry that
    // inflates beyond it is damaged or hostile, whatever comes after.
    if (ok)
        ok = info.uncompressed_size <= bound;
    if (ok)
        ok = unzOpenCurrentFile(uf) == UNZ_OK;
    if (ok) {
        const uint64_t expected = info.uncompressed_size;
        std::vector<uint8_t> bytes;
        // The stored size is only a hint: never trust it for a large allocation.
        bytes.reserve(static_cast<std::size_t>(std::min<uint64_t>(expected, 64u << 20)));
        std::vector<uint8_t> chunk(65536);
        for (;;) {
            const int n = unzReadCurrentFile(uf, chunk.data(), static_cast<unsigned>(chunk.size()));
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            if (bytes.size() + static_cast<std::size_t>(n) > expected) {
                ok = false;
                break;
            }
            bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
        }
        // Reports a CRC mismatch of the whole entry.
        if (unzCloseCurrentFile(uf) != UNZ_OK)
            ok = false;
        if (ok && bytes.size() != expected)
            ok = false;
        if (ok)
            out = std::move(bytes);
    }
    unzClose(uf);
    return ok;
}
