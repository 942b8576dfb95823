#pragma once
// A ZIP archive of one entry "a.dat" of zeros that inflates to about a thousand
// times its size, built without holding the inflated bytes: after a full flush
// deflate codes each MiB of zeros alike, so one coded MiB is repeated.

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace zip_bomb_detail {

inline void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// The deflate output of the next call on the stream.
inline std::vector<uint8_t> Deflated(z_stream& s, const std::vector<uint8_t>& in, int flush)
{
    std::vector<uint8_t> out(in.size() / 100 + 4096);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    if (deflate(&s, flush) == Z_STREAM_ERROR || s.avail_in != 0 || s.avail_out == 0)
        return {};
    out.erase(out.end() - s.avail_out, out.end());
    return out;
}

}  // namespace zip_bomb_detail

// mebibytes MiB of zeros, whose headers state statedSize bytes (the true size
// or a lie); empty if deflate did not code the chunks alike.
inline std::vector<uint8_t> ZipOfZeros(uint32_t mebibytes, uint32_t statedSize)
{
    using namespace zip_bomb_detail;
    const std::vector<uint8_t> zeros(std::size_t{1} << 20, 0);
    z_stream s;
    std::memset(&s, 0, sizeof s);
    if (deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    const std::vector<uint8_t> first = Deflated(s, zeros, Z_FULL_FLUSH);
    const std::vector<uint8_t> second = Deflated(s, zeros, Z_FULL_FLUSH);
    const std::vector<uint8_t> last = Deflated(s, {}, Z_FINISH);
    deflateEnd(&s);
    if (first.empty() || first != second || last.empty())
        return {};
    std::vector<uint8_t> data;
    data.reserve(first.size() * mebibytes + last.size());
    uLong crc = crc32(0, Z_NULL, 0);
    const uLong crcOfChunk = crc32(crc32(0, Z_NULL, 0), zeros.data(), static_cast<uInt>(zeros.size()));
    for (uint32_t i = 0; i < mebibytes; ++i) {
        data.insert(data.end(), first.begin(), first.end());
        crc = crc32_combine(crc, crcOfChunk, static_cast<z_off_t>(zeros.size()));
    }
    data.insert(data.end(), last.begin(), last.end());

    const auto header = [&](std::vector<uint8_t>& b) {
        Put16(b, 20);    // version needed
        Put16(b, 0);     // flags
        Put16(b, 8);     // deflated
        Put16(b, 0);     // time
        Put16(b, 0x21);  // 1 January 1980
        Put32(b, static_cast<uint32_t>(crc));
        Put32(b, static_cast<uint32_t>(data.size()));
        Put32(b, statedSize);
        Put16(b, 5);  // name length
        Put16(b, 0);  // extra length
    };
    std::vector<uint8_t> zip;
    Put32(zip, 0x04034B50);
    header(zip);
    zip.insert(zip.end(), {'a', '.', 'd', 'a', 't'});
    zip.insert(zip.end(), data.begin(), data.end());
    const auto directoryAt = static_cast<uint32_t>(zip.size());
    Put32(zip, 0x02014B50);
    Put16(zip, 20);  // made by
    header(zip);
    Put16(zip, 0);  // comment length
    Put16(zip, 0);  // disk
    Put16(zip, 0);  // internal attributes
    Put32(zip, 0);  // external attributes
    Put32(zip, 0);  // local header offset
    zip.insert(zip.end(), {'a', '.', 'd', 'a', 't'});
    const auto directorySize = static_cast<uint32_t>(zip.size()) - directoryAt;
    Put32(zip, 0x06054B50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 1);
    Put16(zip, 1);
    Put32(zip, directorySize);
    Put32(zip, directoryAt);
    Put16(zip, 0);
    return zip;
}
