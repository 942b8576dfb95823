/*
 * Turns a file or a block of memory into bytes, text lines and group codes. For memory the whole
 * input serves as the buffer; a file goes through m_buffer, which Refill loads from the position
 * just after the bytes held. Tell is the buffer's start plus the offset in it, so Seek and Refill
 * must keep m_buffer_start, m_count and m_pos in step. The line and code readers first try to
 * finish inside the buffer and otherwise go on with Get, byte by byte. ReadLine hands its bytes to
 * StoreText, which converts and cuts them.
 */
#include "core/geometry/path/dxf/PathDxfGroupStream.h"

#include <iconv.h>
#include <strings.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/Encoding.h"

namespace {

// Bytes read from a file at a time.
constexpr std::size_t k_chunk = 64 * 1024;
// Longest code line looked at: longer ones are no code.
constexpr std::size_t k_code_line = 32;
// Raw bytes of one line kept at most (the widest value asked for, 2048
// characters, may grow when converted).
constexpr std::size_t k_raw_line = 8192;

const char* skip_blanks(const char* s)
{
    while (*s == ' ' || *s == '\t')
        ++s;
    return s;
}

}  // namespace

// from_chars takes neither leading blanks nor a '+', so both are passed over first. Nothing but
// blanks may follow the number: " 70 " gives 70, while "70a", "7.0" and an empty line fail.
bool path_dxf_parse_code(const char* text, long long* value)
{
    const char* s = skip_blanks(text);
    if (*s == '+')
        ++s;
    const char* end = s + std::strlen(s);
    const auto res = std::from_chars(s, end, *value);
    return res.ec == std::errc() && res.ptr != s && *skip_blanks(res.ptr) == '\0';
}

PathDxfGroupStream::~PathDxfGroupStream()
{
    Close();
}

bool PathDxfGroupStream::OpenFile(const std::filesystem::path& file_name)
{
    Close();
    std::error_code ec;
    // On POSIX systems fopen can open a folder for reading, so folders are turned away beforehand.
    if (std::filesystem::is_directory(file_name, ec))
        return false;
    m_file = std::fopen(file_name.c_str(), "rb");
    if (!m_file)
        return false;
    if (std::fseek(m_file, 0, SEEK_END) != 0) {
        Close();
        return false;
    }
    const long size = std::ftell(m_file);
    if (size < 0) {
        Close();
        return false;
    }
    m_size = size;
    try {
        m_buffer.resize(k_chunk);
    } catch (const std::exception&) {
        Close();
        return false;
    }
    m_data = m_buffer.data();
    // Nothing is read yet: with a count of 0 the first Get goes to Refill, which loads from
    // position 0.
    m_count = 0;
    m_pos = 0;
    m_buffer_start = 0;
    m_mark = 0;
    return true;
}

void PathDxfGroupStream::OpenMemory(const uint8_t* data, std::size_t size)
{
    Close();
    // IsOpen goes by a non-null pointer, so null data is replaced by the address of a dummy byte
    // with a size of 0: an open, empty input.
    static const uint8_t empty = 0;
    m_memory = data ? data : &empty;
    m_size = data ? static_cast<int64_t>(size) : 0;
    m_data = m_memory;
    m_count = static_cast<std::size_t>(m_size);
    m_pos = 0;
    m_buffer_start = 0;
    m_mark = 0;
}

void PathDxfGroupStream::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_memory = nullptr;
    m_data = nullptr;
    m_count = m_pos = 0;
    m_buffer_start = m_size = m_mark = 0;
    m_utf8 = false;
    // Naming the default page also frees the converter left from the previous input.
    SetCodePage("ANSI_1252");
}

// The old converter goes first, so a name that is not known leaves the stream on Windows-1252
// rather than on the page set before.
bool PathDxfGroupStream::SetCodePage(const char* name)
{
    if (m_codepage)
        iconv_close(static_cast<iconv_t>(m_codepage));
    m_codepage = nullptr;
    const char* s = skip_blanks(name);
    if (strncasecmp(s, "ANSI_", 5) != 0)
        return false;
    const int number = std::atoi(s + 5);
    if (number == 1252)
        return true;
    // The Windows code pages by the converter's names.
    std::string converter = number == 936 ? "GBK" : "CP" + std::to_string(number);
    iconv_t cd = iconv_open("UTF-8", converter.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    m_codepage = cd;
    return true;
}

bool PathDxfGroupStream::Refill()
{
    if (!m_file)
        return false;
    // The bytes wanted next begin just past those held. After a Seek outside the buffer the count
    // is 0, so this is the position sought itself.
    const int64_t next = m_buffer_start + static_cast<int64_t>(m_count);
    if (next >= m_size)
        return false;
    if (std::fseek(m_file, static_cast<long>(next), SEEK_SET) != 0)
        return false;
    const std::size_t got = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    if (got == 0)
        return false;
    m_buffer_start = next;
    m_count = got;
    m_pos = 0;
    return true;
}

bool PathDxfGroupStream::Seek(int64_t position)
{
    if (!IsOpen() || position < 0 || position > m_size)
        return false;
    // The position one past the last buffered byte counts as inside: m_pos then equals m_count and
    // the next Get refills from there. For memory the buffer spans the whole input, so the part
    // below is not reached.
    if (position >= m_buffer_start && position <= m_buffer_start + static_cast<int64_t>(m_count)) {
        m_pos = static_cast<std::size_t>(position - m_buffer_start);
        return true;
    }
    // Outside the buffer: the next read fills it from there.
    m_buffer_start = position;
    m_count = 0;
    m_pos = 0;
    return true;
}

void PathDxfGroupStream::StoreText(const char* raw, std::size_t len, char* out, std::size_t width) const
{
    bool ascii = true;
    for (std::size_t i = 0; i < len && ascii; ++i)
        ascii = static_cast<unsigned char>(raw[i]) < 0x80;
    const std::size_t limit = width - 1;
    if (ascii) {
        const std::size_t n = len < limit ? len : limit;
        std::memcpy(out, raw, n);
        out[n] = '\0';
        return;
    }
    std::string utf8;
    if (m_utf8) {
        utf8.assign(raw, len);
    } else if (m_codepage) {
        auto cd = static_cast<iconv_t>(m_codepage);
        // Puts the converter back to its initial state, as an earlier text may have stopped in the
        // middle of a character.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        utf8.resize(len * 4 + 4);
        char* in = const_cast<char*>(raw);
        std::size_t in_left = len;
        char* out_p = utf8.data();
        std::size_t out_left = utf8.size();
        if (iconv(cd, &in, &in_left, &out_p, &out_left) == static_cast<std::size_t>(-1))
            utf8 = Cp1252ToUtf8(std::string_view(raw, len));  // not of that page: byte for byte
        else
            utf8.resize(utf8.size() - out_left);
    } else {
        utf8 = Cp1252ToUtf8(std::string_view(raw, len));
    }
    // utf8[n] is the first byte left out; if it continues a character, that character began before
    // the cut. With "aé" (61 C3 A9) and a limit of 2, n goes from 2 to 1 and "a" alone is kept.
    std::size_t n = utf8.size() < limit ? utf8.size() : limit;
    // Step back over continuation bytes of a character that does not fit whole.
    if (n < utf8.size())
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(out, utf8.data(), n);
    out[n] = '\0';
}

bool PathDxfGroupStream::ReadLine(char* out, int32_t width)
{
    if (width <= 0)
        return false;
    // Most lines lie whole in the buffer: found and handed over in one go.
    if (m_pos < m_count) {
        const uint8_t* begin = m_data + m_pos;
        const uint8_t* end = m_data + m_count;
        const uint8_t* p = begin;
        while (p < end && *p != '\n' && *p != '\r' && *p != '\0')
            ++p;
        std::size_t next = static_cast<std::size_t>(p - m_data) + 1;
        // A CR in the buffer's last byte is not taken here, since it is not known yet whether an
        // LF follows. A NUL needs the slow way, which drops the rest of the line.
        const bool whole = p < end && *p != '\0' && (*p == '\n' || next < m_count);
        if (whole) {
            if (*p == '\r' && m_data[next] == '\n')
                ++next;
            StoreText(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(p - begin), out,
                      static_cast<std::size_t>(width));
            m_pos = next;
            return true;
        }
    }
    // Raw bytes are kept up to the width (UTF-8 of Windows-1252 may grow, so
    // some slack for the cut after conversion).
    char raw[k_raw_line];
    const std::size_t keep = static_cast<std::size_t>(width) * 3;
    const std::size_t room = keep < sizeof raw ? keep : sizeof raw;
    std::size_t n = 0;
    bool stopped = false;
    int c = Get();
    // Nothing left at all is the end of the input; a last line without a line end still returns
    // true below.
    if (c == EOF) {
        out[0] = '\0';
        return false;
    }
    while (c != EOF && c != '\n') {
        if (c == '\r') {
            // The byte after a CR belongs to the line end just when it is an LF; otherwise it
            // starts the next line and is given back.
            const int next = Get();
            if (next != '\n')
                Unget(next);
            break;
        }
        if (c == '\0')
            stopped = true;
        // Bytes past the room or after a NUL are still read, so the stream ends up at the start of
        // the next line.
        if (!stopped && n < room - 1)
            raw[n++] = static_cast<char>(c);
        c = Get();
    }
    StoreText(raw, n, out, static_cast<std::size_t>(width));
    return true;
}

bool PathDxfGroupStream::ReadLine(std::string& out, std::size_t width)
{
    out.resize(width);
    const bool ok = ReadLine(out.data(), static_cast<int32_t>(width));
    out.resize(std::strlen(out.c_str()));
    return ok;
}

bool PathDxfGroupStream::ReadLineView(std::string_view& out, std::size_t width)
{
    if (width == 0)
        return false;
    if (m_pos < m_count) {
        const uint8_t* begin = m_data + m_pos;
        const uint8_t* end = m_data + m_count;
        const uint8_t* p = begin;
        // high gathers the bits of the bytes passed, so it stays below 0x80 just when the line is
        // plain ASCII. Other lines need the conversion and go through the scratch line.
        unsigned high = 0;
        while (p < end && *p != '\n' && *p != '\r' && *p != '\0')
            high |= *p++;
        std::size_t next = static_cast<std::size_t>(p - m_data) + 1;
        const bool whole = p < end && *p != '\0' && (*p == '\n' || next < m_count);
        if (whole && high < 0x80) {
            if (*p == '\r' && m_data[next] == '\n')
                ++next;
            const std::size_t len = static_cast<std::size_t>(p - begin);
            out = std::string_view(reinterpret_cast<const char*>(begin), len < width - 1 ? len : width - 1);
            m_pos = next;
            return true;
        }
    }
    m_scratch.resize(width);
    const bool ok = ReadLine(m_scratch.data(), static_cast<int32_t>(width));
    out = std::string_view(m_scratch.data(), std::strlen(m_scratch.data()));
    return ok;
}

PathDxfGroupStream::CodeResult PathDxfGroupStream::ReadCode(int32_t* code)
{
    // Nearly every code line is a few digits lying whole in the buffer:
    // parsed where it lies. Anything unusual takes the full way below, which
    // gives the same answer.
    if (m_pos < m_count) {
        const uint8_t* start = m_data + m_pos;
        const uint8_t* end = m_data + m_count;
        const uint8_t* p = start;
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        const uint8_t* digits = p;
        int32_t v = 0;
        // Six digits at most keep v from overflowing; a seventh leaves p on a digit instead of a
        // line end, and the full way decides.
        while (p < end && *p >= '0' && *p <= '9' && p - digits < 6)
            v = v * 10 + (*p++ - '0');
        while (p > digits && p < end && (*p == ' ' || *p == '\t'))
            ++p;
        const auto len = static_cast<std::size_t>(p - start);
        // A line of 32 bytes or more would be cut in the full way, so it is left to it, as is a CR
        // whose next byte is not buffered.
        if (p > digits && len < k_code_line && p < end && (*p == '\n' || (*p == '\r' && p + 1 < end))) {
            if (negative)
                v = -v;
            if (v >= -32768 && v <= 100000) {
                std::size_t next = static_cast<std::size_t>(p - m_data) + 1;
                if (*p == '\r' && m_data[next] == '\n')
                    ++next;
                m_pos = next;
                *code = v;
                return CodeResult::Ok;
            }
        }
    }
    char line[k_code_line];
    if (!ReadLine(line, static_cast<int32_t>(sizeof line)))
        return CodeResult::End;
    long long v = 0;
    if (!path_dxf_parse_code(line, &v) || v < -32768 || v > 100000)
        return CodeResult::NotACode;
    *code = static_cast<int32_t>(v);
    return CodeResult::Ok;
}

// Reads groups from the start until the header's end, a first section other than HEADER, or a line
// that is no group code. A group 9 names a variable and a following group holds its value, hence
// the two want flags.
void PathDxfGroupStream::DetectEncoding()
{
    if (!IsOpen())
        return;
    const int64_t start = Tell();
    const int64_t mark = m_mark;
    Seek(0);
    char value[64];
    bool in_header = false;
    bool want_version = false;
    bool want_codepage = false;
    for (;;) {
        int32_t code = 0;
        if (ReadCode(&code) != CodeResult::Ok || !ReadLine(value, static_cast<int32_t>(sizeof value)))
            break;
        if (code == 0 && std::strcmp(value, "SECTION") != 0) {
            if (in_header)
                break;  // ENDSEC: no version given
            if (std::strcmp(value, "EOF") == 0)
                break;
            continue;
        }
        if (code == 2 && !in_header) {
            if (std::strcmp(value, "HEADER") != 0)
                break;  // the header comes first when there is one
            in_header = true;
            continue;
        }
        if (code == 9) {
            want_version = std::strcmp(value, "$ACADVER") == 0;
            want_codepage = std::strcmp(value, "$DWGCODEPAGE") == 0;
            continue;
        }
        if (want_version && code == 1) {
            const char* v = skip_blanks(value);
            // The releases compare as text: AC1015 sorts before AC1021 and is read in the code
            // page, AC1032 sorts after it and is read as UTF-8.
            m_utf8 = std::strncmp(v, "AC", 2) == 0 && std::strcmp(v, "AC1021") >= 0;
            want_version = false;
        }
        if (want_codepage && code == 3) {
            SetCodePage(value);
            want_codepage = false;
        }
    }
    Seek(start);
    m_mark = mark;
}
