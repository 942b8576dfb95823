/*
 * Converts text between UTF-8 and Windows-1252 and walks UTF-8 by character. The readers of UTF-8
 * step through the text with one strict decoder, whose result 0 marks a malformed byte; each
 * caller decides what that byte becomes, then moves on by one. The table of the bytes 0x80 to 0x9F
 * serves both directions: indexed by byte one way, searched by code point the other.
 */
#include "platform/base/Encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Unicode code points of the bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// -1 when the code point has no byte in the code page.
int ToCp1252(char32_t c)
{
    // Code points 0x80 to 0x9F are left out here, as the table decides them: U+0081 is found at
    // index 1 and gives 0x81, while U+0080 is not in it and gives -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return static_cast<int>(0x80 + i);
    return -1;
}

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when malformed.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& c)
{
    const auto b0 = static_cast<uint8_t>(text[i]);
    std::size_t len;
    char32_t min;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        c = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        c = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        c = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; the test also keeps the loop below
    // inside the text.
    if (i + len > text.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<uint8_t>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits: E2 82 AC starts with 0x02, becomes 0x82, then 0x20AC,
        // the euro sign.
        c = (c << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, such as C0 80 for zero, where c is below the minimum for its length,
    // and also surrogates and values past the Unicode range.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return len;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto b = static_cast<uint8_t>(ch);
        if (b < 0x80)
            out.push_back(ch);
        else if (b < 0xA0)
            AppendUtf8(out, kHigh[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t len = DecodeUtf8(text, i, c);
        if (len == 0) {
            // A lone 0xE9 is kept as it is, which is "é" in Windows-1252.
            out.push_back(text[i]);
            ++i;
            continue;
        }
        const int b = ToCp1252(c);
        // One '?' stands for the whole character, however many bytes it had in UTF-8.
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
        i += len;
    }
    return out;
}

bool IsCp1252Representable(std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t len = DecodeUtf8(utf8, i, c);
        // Malformed bytes count as not representable here, although Utf8ToCp1252 would pass them
        // through.
        if (len == 0 || ToCp1252(c) < 0)
            return false;
        i += len;
    }
    return true;
}

std::u32string Utf8CodePoints(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t len = DecodeUtf8(utf8, i, c);
        if (len == 0) {
            const auto b = static_cast<uint8_t>(utf8[i]);
            // A lone 0x80 becomes U+20AC through the table; from 0xA0 up the byte is its own code
            // point.
            out.push_back(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
            ++i;
            continue;
        }
        out.push_back(c);
        i += len;
    }
    return out;
}

std::vector<std::string_view> SplitUtf8Characters(std::string_view utf8)
{
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        // At least 1, so a malformed byte forms a piece of its own and the loop always advances.
        // The pieces are views into the caller's text and must not outlive it.
        const std::size_t len = std::max<std::size_t>(DecodeUtf8(utf8, i, c), 1);
        out.push_back(utf8.substr(i, len));
        i += len;
    }
    return out;
}

std::size_t CountUtf8Characters(std::string_view utf8)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++n) {
        char32_t c = 0;
        // Steps exactly as SplitUtf8Characters does, so the count equals the number of its pieces,
        // without building them.
        i += std::max<std::size_t>(DecodeUtf8(utf8, i, c), 1);
    }
    return n;
}

void AppendUtf8(std::string& out, char32_t c)
{
    // The lead byte carries the length mark and the top bits, each later byte six more: U+00E9
    // gives C3 A9.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}
