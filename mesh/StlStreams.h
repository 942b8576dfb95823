#pragma once
// The two readers the STL code parses from: lines of a text STL (normalised
// as the keywords are looked for) and the little-endian records of a binary
// STL. Both read a whole file held in memory and never step past its end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CStlTextStream {
public:
    explicit CStlTextStream(std::string_view text) : m_text(text) {}
    std::size_t Position() const { return m_pos; }
    void Seek(std::size_t position) { m_pos = position < m_text.size() ? position : m_text.size(); }
    // The next line (ended by CR LF, LF or CR), normalised; false at the end.
    bool ReadLine(std::string& line);
    // The number (from 1) of the line that starts at or holds the position.
    std::size_t LineAt(std::size_t position) const;

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// Leading and trailing white space removed, tabs made blanks, runs of blanks one blank.
std::string NormalizeStlLine(std::string_view line);

class CStlByteStream {
public:
    explicit CStlByteStream(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t Position() const { return m_pos; }
    std::size_t Remaining() const { return m_bytes.size() - m_pos; }
    void Skip(std::size_t n) { m_pos += n < Remaining() ? n : Remaining(); }
    // The 32-bit value at an offset from the current position; false past the end.
    bool PeekU32(std::size_t offset, uint32_t& value) const;
    // The next n bytes (fewer at the end) as one block, stepped over.
    std::string_view Take(std::size_t n);
    // Callers check Remaining() first.
    uint32_t ReadU32();
    float ReadFloat();
    uint16_t ReadU16();

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};
