/*
 * Carries text between UTF-8 and the bytes of a DXF file in both directions. On reading,
 * DxfDecodeUnicodeCodes turns escapes back into characters and joins surrogate pairs. On writing,
 * the DxfTextEncoder constructor settles the code page from the set of characters given to it and
 * stores their converted bytes, so Encode needs no converter and works by lookup. An empty m_iconv
 * is the state both share for Windows-1252, which bypasses the byte map.
 */
#include "exchange/dxf/DxfCodePage.h"

#include <iconv.h>

#include <cctype>
#include <cstdio>

#include "platform/base/Encoding.h"

namespace {

// The marker is matched with a capital U only; the digits after it may be in either case.
constexpr std::string_view k_escape = "\\U+";
constexpr std::size_t k_escape_length = 7;  // "\U+" and four hex digits

struct Page {
    const char* name;   // as the header names it
    const char* iconv;  // as the converter names it
};
// Tried in this order after Windows-1252; the first of equal coverage wins.
constexpr Page k_pages[] = {
    {"ANSI_949", "CP949"},   {"ANSI_936", "GBK"},     {"ANSI_950", "CP950"},   {"ANSI_932", "CP932"},
    {"ANSI_1251", "CP1251"}, {"ANSI_1250", "CP1250"}, {"ANSI_1253", "CP1253"}, {"ANSI_1254", "CP1254"},
    {"ANSI_1255", "CP1255"}, {"ANSI_1256", "CP1256"}, {"ANSI_1257", "CP1257"}, {"ANSI_1258", "CP1258"},
    {"ANSI_874", "CP874"},
};

// True only when a whole escape fits in text at i, so callers may then read or skip
// k_escape_length bytes without another bounds check. i may equal text.size(), where substr gives
// an empty view, but must not exceed it.
bool EscapeAt(std::string_view text, std::size_t i)
{
    if (text.substr(i, k_escape.size()) != k_escape || i + k_escape_length > text.size())
        return false;
    for (std::size_t k = i + k_escape.size(); k < i + k_escape_length; ++k)
        if (!std::isxdigit(static_cast<unsigned char>(text[k])))
            return false;
    return true;
}

// Requires that EscapeAt holds at i, since the digits are not checked again. For "\U+00E9" v runs
// 0, 0, 14, 14 * 16 + 9 = 233.
char32_t EscapeValue(std::string_view text, std::size_t i)
{
    char32_t v = 0;
    for (std::size_t k = i + k_escape.size(); k < i + k_escape_length; ++k) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[k])));
        v = v * 16 + static_cast<char32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return v;
}

// unit must be at most 0xFFFF: "%04X" pads short values but does not cut long ones, and the
// readers take exactly four digits. Encode splits larger code points first.
void AppendEscape(std::string& out, char32_t unit)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(unit));
    out += k_escape;
    out += buf;
}

// The bytes of one character in the code page; empty when it has none.
std::string Convert(iconv_t cd, char32_t c)
{
    std::string utf8;
    AppendUtf8(utf8, c);
    char in[8];
    std::size_t in_left = utf8.size();
    for (std::size_t i = 0; i < in_left; ++i)
        in[i] = utf8[i];
    char out[16];
    char* in_p = in;
    char* out_p = out;
    std::size_t out_left = sizeof out;
    // Puts the descriptor back in its initial state, because cd is reused for many characters and
    // an earlier failed one must not influence this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // iconv reports a character the page lacks as an error, which becomes the empty result the
    // constructor takes as "not covered".
    if (iconv(cd, &in_p, &in_left, &out_p, &out_left) == static_cast<std::size_t>(-1) || in_left != 0)
        return {};
    return std::string(out, static_cast<std::size_t>(out_p - out));
}

}  // namespace

bool DxfDecodeUnicodeCodes(std::string_view text, std::string& out)
{
    if (text.find(k_escape) == std::string_view::npos)
        return false;
    // Built apart from out, so that out stays as it was if nothing gets decoded.
    std::string decoded;
    decoded.reserve(text.size());
    bool any = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!EscapeAt(text, i)) {
            decoded.push_back(text[i++]);
            continue;
        }
        const char32_t unit = EscapeValue(text, i);
        // A high surrogate counts only with a low one right behind it. "\U+D83D\U+DE00" gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both escapes are skipped together.
        if (unit >= 0xD800 && unit <= 0xDBFF && EscapeAt(text, i + k_escape_length)) {
            const char32_t low = EscapeValue(text, i + k_escape_length);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(decoded, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2 * k_escape_length;
                any = true;
                continue;
            }
        }
        // UTF-8 has no form for a lone surrogate, so its seven bytes are copied and any is not
        // set; a text with only such codes returns false.
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            decoded.append(text.substr(i, k_escape_length));
        } else {
            AppendUtf8(decoded, unit);
            any = true;
        }
        i += k_escape_length;
    }
    if (!any)
        return false;
    out = std::move(decoded);
    return true;
}

// Windows-1252 sets the score to beat, and full coverage, which includes an empty set, keeps the
// default members. Otherwise each page is tried on the whole set.
DxfTextEncoder::DxfTextEncoder(const std::set<char32_t>& chars)
{
    std::size_t best = 0;
    std::string utf8;
    for (char32_t c : chars) {
        utf8.clear();
        AppendUtf8(utf8, c);
        if (IsCp1252Representable(utf8))
            ++best;
    }
    if (best == chars.size())
        return;
    for (const Page& page : k_pages) {
        // A page this iconv does not offer is skipped and cannot be chosen.
        iconv_t cd = iconv_open(page.iconv, "UTF-8");
        if (cd == reinterpret_cast<iconv_t>(-1))
            continue;
        std::map<char32_t, std::string> bytes;
        for (char32_t c : chars)
            if (std::string b = Convert(cd, c); !b.empty())
                bytes.emplace(c, std::move(b));
        iconv_close(cd);
        // Strictly greater, so a tie keeps the earlier page. Name, converter and bytes change
        // together, as Encode relies on m_bytes belonging to the page the header names.
        if (bytes.size() > best) {
            best = bytes.size();
            m_name = page.name;
            m_iconv = page.iconv;
            m_bytes = std::move(bytes);
        }
    }
}

std::string DxfTextEncoder::Encode(std::string_view utf8) const
{
    // Text of plain ASCII without a backslash is the same in the file, so it returns before any
    // splitting.
    bool plain = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\\') {
            plain = false;
            break;
        }
    if (plain)
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size() + 8);
    std::size_t at = 0;
    for (std::string_view ch : SplitUtf8Characters(utf8)) {
        // The byte offset in the whole text is needed because EscapeAt must look past this one
        // character.
        const std::size_t here = at;
        at += ch.size();
        // The literal text "\U+0041" is written as "\U+005CU+0041", which decodes to a backslash
        // followed by "U+0041", the original text.
        if (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x80) {
            // A backslash that would read back as the start of an escape.
            if (ch[0] == '\\' && EscapeAt(utf8, here))
                AppendEscape(out, '\\');
            else
                out += ch;
            continue;
        }
        const char32_t c = Utf8CodePoints(ch).front();
        if (m_iconv.empty()) {
            if (IsCp1252Representable(ch)) {
                out += Utf8ToCp1252(ch);
                continue;
            }
        } else if (auto it = m_bytes.find(c); it != m_bytes.end()) {
            // Only characters given to the constructor are in the map; another one is escaped even
            // if the page could hold it.
            out += it->second;
            continue;
        }
        // Reverses the joining in DxfDecodeUnicodeCodes: 0x1F600 - 0x10000 = 0xF600, whose upper
        // bits give D83D and lower ten bits DE00.
        if (c > 0xFFFF) {
            AppendEscape(out, 0xD800 + ((c - 0x10000) >> 10));
            AppendEscape(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            AppendEscape(out, c);
        }
    }
    return out;
}
