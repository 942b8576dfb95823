// Text of DXF files of releases up to 2004: bytes of one code page, named in
// the header ($DWGCODEPAGE), with every character outside it written as
// "\U+XXXX" (four hex digits; characters beyond the basic plane as a pair of
// surrogate codes). The reader decodes the escapes in names and texts.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

// Decodes the "\U+XXXX" escapes of text into out (UTF-8); false, out
// untouched, when text holds none. A lone surrogate code stays as written.
bool DxfDecodeUnicodeCodes(std::string_view text, std::string& out);

// The writer's code page: the one of the usual Windows code pages that holds
// the most of the characters a drawing uses (Windows-1252 when it holds them
// all, or when none holds more).
class DxfTextEncoder {
public:
    DxfTextEncoder() = default;
    // chars: every character (beyond ASCII) of the names and texts to write.
    explicit DxfTextEncoder(const std::set<char32_t>& chars);

    // The header's name of it, such as "ANSI_1252" or "ANSI_949".
    const std::string& CodePage() const { return m_name; }
    // UTF-8 text as the file's bytes: ASCII as it is, characters of the code
    // page as its bytes, the others (and a backslash that would read as an
    // escape) as "\U+XXXX".
    std::string Encode(std::string_view utf8) const;

private:
    std::string m_name = "ANSI_1252";
    std::string m_iconv;  // empty: Windows-1252
    // The bytes of each character the drawing uses that the page holds.
    std::map<char32_t, std::string> m_bytes;
};
