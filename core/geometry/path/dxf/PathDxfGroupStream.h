// The byte and group stream under every DXF reader of the tree: the path
// library's reader and the drawing exchange's reader read their groups here.
//
// The input is a file (read through a buffer of its own, so that going back a
// short way never touches the disk) or bytes in memory that the caller keeps
// alive. Positions are byte offsets from the start of the input; a reader
// sets a mark before a group it may have to give back and returns to it.
//
// Text lines end with CR LF, LF or CR alone; a last line without an end ends
// at the end of the input. A value is cut at the width the caller gives (the
// rest of its line is read past) and handed out as UTF-8: files up to release
// 2004 hold text in the code page their header names ($DWGCODEPAGE, for
// example ANSI_949; Windows-1252 when none or an unknown one is named), later
// ones ($ACADVER AC1021 and on) UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class PathDxfGroupStream {
public:
    PathDxfGroupStream() = default;
    ~PathDxfGroupStream();
    PathDxfGroupStream(const PathDxfGroupStream&) = delete;
    PathDxfGroupStream& operator=(const PathDxfGroupStream&) = delete;

    // False when the file cannot be opened.
    bool OpenFile(const std::filesystem::path& file_name);
    // Bytes that stay alive until Close.
    void OpenMemory(const uint8_t* data, std::size_t size);
    void Close();
    bool IsOpen() const { return m_file != nullptr || m_memory != nullptr; }

    // Length of the input in bytes.
    int64_t Size() const { return m_size; }
    int64_t Tell() const { return m_buffer_start + static_cast<int64_t>(m_pos); }
    bool AtEnd() const { return Tell() >= m_size; }
    // False (position unchanged) for a position outside the input.
    bool Seek(int64_t position);
    void Mark() { m_mark = Tell(); }
    void ReturnToMark() { Seek(m_mark); }
    int64_t MarkPosition() const { return m_mark; }

    // One byte, or EOF at the end.
    int Get()
    {
        if (m_pos < m_count)
            return m_data[m_pos++];
        return Refill() ? m_data[m_pos++] : EOF;
    }
    // Steps back over the byte just read (nothing after EOF).
    void Unget(int c)
    {
        if (c != EOF)
            Seek(Tell() - 1);
    }

    // One text line, at most width - 1 bytes of UTF-8 kept (no character is
    // split), the value ending at its first NUL. False at the end of the input
    // with nothing to read.
    bool ReadLine(char* out, int32_t width);
    bool ReadLine(std::string& out, std::size_t width);
    // The same line without a copy where it can be had: a view into the
    // input when the line lies whole in the buffer and is plain ASCII, else
    // into a scratch line of the stream. Valid until the next read.
    bool ReadLineView(std::string_view& out, std::size_t width);

    // A group code line: an integer with optional blanks around it. False at
    // the end of the input or when the line holds no integer: a reader must
    // not take such a file for DXF.
    enum class CodeResult { Ok, End, NotACode };
    CodeResult ReadCode(int32_t* code);

    // Text from here on is UTF-8 (true) or Windows-1252 (false, the default).
    void SetUtf8(bool utf8) { m_utf8 = utf8; }
    bool IsUtf8() const { return m_utf8; }
    // Text that is not UTF-8 is read in this code page, named as a header
    // names it ("ANSI_936"); false (Windows-1252 kept) for one not known.
    bool SetCodePage(const char* name);
    // Looks in the HEADER section for $ACADVER and $DWGCODEPAGE and sets the
    // encoding from them; the position is kept. Only the header is scanned.
    void DetectEncoding();

private:
    bool Refill();
    void StoreText(const char* raw, std::size_t len, char* out, std::size_t width) const;

    std::FILE* m_file = nullptr;
    const uint8_t* m_memory = nullptr;
    std::vector<uint8_t> m_buffer;
    std::vector<char> m_scratch;
    const uint8_t* m_data = nullptr;  // the buffer, or the memory itself
    std::size_t m_count = 0;          // bytes in m_data
    std::size_t m_pos = 0;            // read position in m_data
    int64_t m_buffer_start = 0;       // input position of m_data[0]
    int64_t m_size = 0;
    int64_t m_mark = 0;
    bool m_utf8 = false;
    // Converter of the code page to UTF-8 (an iconv handle); null for Windows-1252.
    void* m_codepage = nullptr;
};

// The text of a group code line parsed as an integer with optional blanks
// around it and a leading '+'. False when the text holds anything else.
bool path_dxf_parse_code(const char* text, long long* value);
