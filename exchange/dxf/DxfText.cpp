/*
 * Turns the raw text of DXF entities into what is shown, in one pass from left to right.
 * Single-line text has its "%%" codes replaced; multi-line text has its backslash codes worked
 * off, which gives a list of lines. Bytes that belong to no code are copied as they stand, so
 * UTF-8 text passes through whole. The justification functions share one table: the question of
 * the anchor point is answered from the alignment code. Nothing is kept between calls.
 */
#include "exchange/dxf/DxfText.h"
#include "platform/base/Encoding.h"

#include <cctype>

namespace {

// Builds the two-byte UTF-8 form: 216 (0xD8) gives C3 98. This holds for 0xA0 to 0xFF, where
// Windows-1252 and Latin-1 agree; a value below 0x80 would give an invalid overlong form.
std::string Utf8Of1252(unsigned char c)
{
    // The three signs the control codes give lie in Latin-1's range.
    std::string out;
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
    return out;
}

}  // namespace

std::string DxfTranslateControlCodes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A "%%" with nothing after it is no code and stays in the text.
        if (text[i] != '%' || i + 2 >= n || text[i + 1] != '%') {
            out += text[i];
            continue;
        }
        const char c = text[i + 2];
        // Together with the loop's ++i this passes all three characters, so the last "%" of "%%%"
        // cannot begin another code.
        i += 2;
        switch (c) {
        case '%': out += '%'; break;
        case 'c':
        case 'C': out += Utf8Of1252(216); break;
        case 'd':
        case 'D': out += Utf8Of1252(176); break;
        case 'p':
        case 'P': out += Utf8Of1252(177); break;
        case 'o':
        case 'O':
        case 'u':
        case 'U': break;
        default: out += c; break;
        }
    }
    return out;
}

std::vector<std::string> DxfSplitMText(std::string_view text)
{
    // There is a line from the start, so lines.back() is valid at once and an empty text gives one
    // empty line.
    std::vector<std::string> lines(1);
    const std::size_t n = text.size();
    auto skip_to_semicolon = [&](std::size_t i) {
        const std::size_t e = text.find(';', i);
        return e == std::string_view::npos ? n : e + 1;
    };
    for (std::size_t i = 0; i < n;) {
        const char c = text[i];
        if (c == '{' || c == '}') {
            ++i;
            continue;
        }
        // A lone backslash at the end of the text is kept as a character.
        if (c != '\\' || i + 1 >= n) {
            lines.back() += c;
            ++i;
            continue;
        }
        const char code = text[i + 1];
        switch (code) {
        case 'P':
        case 'X':
            lines.emplace_back();
            i += 2;
            break;
        case 'N':  // column break: a new line as well
            lines.emplace_back();
            i += 2;
            break;
        case '~':
            lines.back() += ' ';
            i += 2;
            break;
        case '\\':
        case '{':
        case '}':
            lines.back() += code;
            i += 2;
            break;
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k': i += 2; break;
        case 'U':
        case 'u':
            // Reads \U+ with up to six hex digits: "\U+2205" gives code point 0x2205. With fewer
            // than four digits, or beyond 0x10FFFF, the letter alone is added and the rest follows
            // as plain text.
            if (i + 6 < n + 1 && i + 2 < n && text[i + 2] == '+') {
                uint32_t cp = 0;
                std::size_t j = i + 3;
                int digits = 0;
                for (; j < n && digits < 6 && std::isxdigit(static_cast<unsigned char>(text[j])); ++j, ++digits)
                    cp = cp * 16 +
                         static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(text[j]))
                                                   ? text[j] - '0'
                                                   : (std::tolower(static_cast<unsigned char>(text[j])) - 'a' + 10));
                if (digits >= 4 && cp <= 0x10FFFF) {
                    AppendUtf8(lines.back(), cp);
                    i = j;
                    break;
                }
            }
            lines.back() += code;
            i += 2;
            break;
        case 'S': {
            // Stacked text "a^b;" or "a/b;" or "a#b;": kept as "a/b".
            const std::size_t e = skip_to_semicolon(i + 2);
            // The closing semicolon is left out: for "\S1^2;" e is 6 and stop is 5, which gives
            // "1/2". Without a semicolon the stack runs to the end of the text.
            const std::size_t stop = e == n && (n == 0 || text[n - 1] != ';') ? n : e - 1;
            for (std::size_t j = i + 2; j < stop; ++j)
                lines.back() += (text[j] == '^' || text[j] == '#') ? '/' : text[j];
            i = e;
            break;
        }
        // These codes carry an argument that ends at a semicolon and is dropped with it; without
        // one the rest of the text goes too.
        case 'f':
        case 'F':
        case 'H':
        case 'h':
        case 'W':
        case 'w':
        case 'Q':
        case 'q':
        case 'T':
        case 't':
        case 'A':
        case 'a':
        case 'C':
        case 'c':
        case 'p': i = skip_to_semicolon(i + 2); break;
        default:
            lines.back() += code;
            i += 2;
            break;
        }
    }
    return lines;
}

std::vector<std::string> DxfSplitWords(std::string_view text)
{
    // Joining the pieces with single spaces gives the text back; an empty text gives one empty
    // piece.
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t sp = text.find(' ', start);
        if (sp == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, sp - start));
        start = sp + 1;
    }
}

int32_t DxfTextAlignmentCode(uint16_t j)
{
    // The word holds the vertical justification in its high byte and the horizontal one in its low
    // byte: 258 is 1 * 256 + 2 and gives 15. Words not listed, 0 among them, give 2.
    switch (j) {
    case 1: return 3;
    case 2: return 5;
    case 4: return 4;
    case 256: return 13;
    case 257: return 14;
    case 258: return 15;
    case 512: return 10;
    case 513: return 11;
    case 514: return 12;
    case 768: return 7;
    case 769: return 8;
    case 770: return 9;
    default: return 2;
    }
}

bool DxfTextUsesSecondPoint(uint16_t j)
{
    return DxfTextAlignmentCode(j) != 2;
}
