#include "mesh/StlStreams.h"

#include <bit>
#include <cstring>

bool CStlTextStream::ReadLine(std::string& line)
{
    if (m_pos >= m_text.size())
        return false;
    std::size_t end = m_pos;
    while (end < m_text.size() && m_text[end] != '\n' && m_text[end] != '\r')
        ++end;
    line = NormalizeStlLine(m_text.substr(m_pos, end - m_pos));
    if (end < m_text.size()) {
        // CR LF is one line end.
        if (m_text[end] == '\r' && end + 1 < m_text.size() && m_text[end + 1] == '\n')
            ++end;
        ++end;
    }
    m_pos = end;
    return true;
}

std::size_t CStlTextStream::LineAt(std::size_t position) const
{
    std::size_t line = 1;
    const std::size_t end = position < m_text.size() ? position : m_text.size();
    for (std::size_t i = 0; i < end; ++i) {
        if (m_text[i] == '\n' || (m_text[i] == '\r' && (i + 1 >= m_text.size() || m_text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

std::string NormalizeStlLine(std::string_view line)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    std::string out;
    out.reserve(line.size());
    bool pending = false;
    for (char c : line) {
        if (blank(c)) {
            pending = !out.empty();
            continue;
        }
        if (pending)
            out += ' ';
        pending = false;
        out += c;
    }
    return out;
}

bool CStlByteStream::PeekU32(std::size_t offset, uint32_t& value) const
{
    if (offset > Remaining() || Remaining() - offset < 4)
        return false;
    uint8_t b[4];
    std::memcpy(b, m_bytes.data() + m_pos + offset, 4);
    value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
            static_cast<uint32_t>(b[3]) << 24;
    return true;
}

std::string_view CStlByteStream::Take(std::size_t n)
{
    const std::string_view block = m_bytes.substr(m_pos, n);
    m_pos += block.size();
    return block;
}

uint32_t CStlByteStream::ReadU32()
{
    uint32_t v = 0;
    PeekU32(0, v);
    Skip(4);
    return v;
}

float CStlByteStream::ReadFloat()
{
    return std::bit_cast<float>(ReadU32());
}

uint16_t CStlByteStream::ReadU16()
{
    uint16_t v = 0;
    if (Remaining() >= 2)
        v = static_cast<uint16_t>(static_cast<uint8_t>(m_bytes[m_pos]) | static_cast<uint8_t>(m_bytes[m_pos + 1]) << 8);
    Skip(2);
    return v;
}
