#pragma once
// Little- and big-endian reads from a byte span that never pass its end: a read
// beyond it fails and leaves the reader where it was.

#include <cstdint>
#include <cstring>
#include <span>

class CByteReader {
public:
    explicit CByteReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t Position() const { return m_pos; }
    std::size_t Left() const { return m_bytes.size() - m_pos; }
    bool Seek(std::size_t pos)
    {
        if (pos > m_bytes.size())
            return false;
        m_pos = pos;
        return true;
    }
    bool Skip(uint64_t n)
    {
        if (n > Left())
            return false;
        m_pos += static_cast<std::size_t>(n);
        return true;
    }
    bool U8(uint8_t& v)
    {
        if (Left() < 1)
            return false;
        v = m_bytes[m_pos++];
        return true;
    }
    bool U16(uint16_t& v)
    {
        if (Left() < 2)
            return false;
        v = static_cast<uint16_t>(m_bytes[m_pos] | m_bytes[m_pos + 1] << 8);
        m_pos += 2;
        return true;
    }
    bool U32(uint32_t& v)
    {
        if (Left() < 4)
            return false;
        v = static_cast<uint32_t>(m_bytes[m_pos]) | static_cast<uint32_t>(m_bytes[m_pos + 1]) << 8 |
            static_cast<uint32_t>(m_bytes[m_pos + 2]) << 16 | static_cast<uint32_t>(m_bytes[m_pos + 3]) << 24;
        m_pos += 4;
        return true;
    }
    bool I32(int32_t& v)
    {
        uint32_t u = 0;
        if (!U32(u))
            return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    // The next n bytes, or an empty span when fewer are left (the reader stays).
    std::span<const uint8_t> Take(uint64_t n)
    {
        if (n > Left())
            return {};
        const auto out = m_bytes.subspan(m_pos, static_cast<std::size_t>(n));
        m_pos += static_cast<std::size_t>(n);
        return out;
    }
    std::span<const uint8_t> Rest() const { return m_bytes.subspan(m_pos); }

private:
    std::span<const uint8_t> m_bytes;
    std::size_t m_pos = 0;
};
