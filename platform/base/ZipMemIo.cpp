/*
 * Lets minizip read and write archives in memory instead of files. ZipMemFuncs fills minizip's
 * table of callbacks, which all work on one ZipMemStream: a fixed block when reading, a growing
 * vector when writing, with a shared position. ZipReadCurrentEntry inflates the entry that the
 * caller has already selected on such a handle, under a size bound.
 */
#include "platform/base/ZipMemIo.h"

#include <algorithm>
#include <cstring>

namespace {

voidpf ZCALLBACK MemOpen(voidpf opaque, const void* /*name*/, int /*mode*/)
{
    // The caller's ZipMemStream itself serves as the open stream; the other callbacks get it back
    // as their stream argument.
    return opaque;
}

uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buf, uLong n)
{
    auto* s = static_cast<ZipMemStream*>(stream);
    const uint8_t* src = s->writing ? s->bytes->data() : s->data;
    // Zero at or past the end, so the subtraction cannot wrap; a read there gives a short count,
    // not an error.
    const std::size_t left = s->pos < s->Size() ? s->Size() - s->pos : 0;
    const std::size_t count = std::min<std::size_t>(n, left);
    if (count > 0)
        std::memcpy(buf, src + s->pos, count);
    s->pos += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK MemWrite(voidpf, voidpf stream, const void* buf, uLong n)
{
    auto* s = static_cast<ZipMemStream*>(stream);
    if (!s->writing) {
        s->error = true;
        return 0;
    }
    // Grows only when the write passes the end. After a seek back, as minizip does to complete an
    // entry's header, existing bytes are overwritten in place.
    if (s->pos + n > s->bytes->size())
        s->bytes->resize(s->pos + n);
    std::memcpy(s->bytes->data() + s->pos, buf, n);
    s->pos += n;
    return n;
}

ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf stream)
{
    return static_cast<ZipMemStream*>(stream)->pos;
}

long ZCALLBACK MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* s = static_cast<ZipMemStream*>(stream);
    uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = s->Size(); break;
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    default: return -1;
    }
    const uint64_t target = base + offset;
    // A writer may move past the end; the next MemWrite then fills the gap with zeros through
    // resize.
    if (target > s->Size() && !s->writing)
        return -1;
    s->pos = static_cast<std::size_t>(target);
    return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf)
{
    // Nothing to release: the bytes belong to whoever set up the stream.
    return 0;
}

int ZCALLBACK MemError(voidpf, voidpf stream)
{
    return static_cast<ZipMemStream*>(stream)->error ? 1 : 0;
}

}  // namespace

zlib_filefunc64_def ZipMemFuncs(ZipMemStream& s)
{
    zlib_filefunc64_def f{};
    f.zopen64_file = MemOpen;
    f.zread_file = MemRead;
    f.zwrite_file = MemWrite;
    f.ztell64_file = MemTell;
    f.zseek64_file = MemSeek;
    f.zclose_file = MemClose;
    f.zerror_file = MemError;
    // Only the address is kept, so s must stay in place until the archive is closed.
    f.opaque = &s;
    return f;
}

bool ZipReadCurrentEntry(unzFile uf, const unz_file_info64& info, uint64_t bound, std::vector<uint8_t>& out)
{
    // The header's size is checked first and then held to: an entry that
    // inflates beyond it is damaged or hostile, whatever comes after.
    if (info.uncompressed_size > bound)
        return false;
    if (unzOpenCurrentFile(uf) != UNZ_OK)
        return false;
    bool ok = true;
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
        // Tested before the piece is added, so the buffer never holds more than the header states.
        if (bytes.size() + static_cast<std::size_t>(n) > expected) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    // Reports a CRC mismatch of the whole entry.
    if (unzCloseCurrentFile(uf) != UNZ_OK)
        ok = false;
    // Catches an entry that ends early without a read error: with 100 bytes stated and 60
    // inflated, it fails.
    if (ok && bytes.size() != expected)
        ok = false;
    if (ok)
        out = std::move(bytes);
    return ok;
}
