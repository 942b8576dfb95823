/*
 * Reads RTF bytes into fonts, colours and paragraphs of formatted runs, writes such a document
 * back, and breaks one into positioned lines. The reader walks the text once, with the state of
 * open groups on a stack; ReadRichTextControl splits off a control and Apply turns it into a
 * change of state or text. Plain bytes wait in m_pending as Windows-1252 and become UTF-8 when
 * flushed, so code that starts a paragraph or adds UTF-8 directly must flush first. Layout needs
 * only the document, a width and the caller's measure, both in the same unit.
 */
#include "core/model/entities/RichText.h"

#include "platform/base/Encoding.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Groups of these destinations hold settings, not text.
constexpr std::string_view kSkippedDestinations[] = {"stylesheet", "info",      "pict",      "header",
                                                     "footer",     "listtable", "generator", "headerl",
                                                     "headerr",    "footerl",   "footerr",   "listoverridetable"};
constexpr int kMaxGroupDepth = 256;
constexpr int32_t kDefaultHalfPoints = 24;
// Tenths of a millimetre in a half point (25.4 / 72 / 2 * 10).
constexpr double kTenthsPerHalfPoint = 1.7638889;
// Line spacing as a share of the tallest face of the line, in tenths.
constexpr int32_t kLineSpacingTenths = 12;
constexpr int32_t kTenth = 10;
constexpr int32_t kBoldWeight = 700;
constexpr int32_t kNormalWeight = 400;
constexpr uint32_t kByte = 0xFF;
constexpr int kHexBase = 16;
constexpr unsigned char kNonBreakingSpace = 0xA0;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Where the characters of a group go: into the paragraphs, nowhere, or into one of the two tables.
enum class Destination { Text, Skip, FontTable, ColourTable };

// Saved at an opening brace and put back at the closing one, which is what ends formatting set
// inside a group.
struct GroupState {
    RichTextRun format;
    Destination destination = Destination::Text;
    int32_t skipAfterUnicode = 1;
};

// Good for one Read only: the cursor is not reset and the document is moved out. It views the
// caller's bytes, which must outlive it.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    std::optional<RichTextDocument> Read()
    {
        if (m_text.substr(0, 5) != "{\\rtf")
            return std::nullopt;
        m_doc.fonts.clear();
        m_doc.colours.clear();
        m_doc.paragraphs.emplace_back();
        std::vector<GroupState> stack;
        GroupState state;
        bool opened = false;
        while (m_i < m_text.size()) {
            const char c = m_text[m_i];
            if (c == '{') {
                if (stack.size() >= kMaxGroupDepth)
                    return std::nullopt;
                // The current state is copied, not reset, so an inner group starts with the format
                // and destination around it.
                stack.push_back(state);
                opened = true;
                ++m_i;
            } else if (c == '}') {
                if (stack.empty())
                    return std::nullopt;
                // Must run before the state is restored, as it looks at the destination of the
                // group being closed; it stores a font name that had no semicolon.
                EndTableEntry(state);
                state = stack.back();
                stack.pop_back();
                ++m_i;
                if (stack.empty())
                    break;
            } else if (c == '\\') {
                ControlWord(state);
            } else if (c == '\r' || c == '\n') {
                ++m_i;
            } else {
                Character(state, c);
                ++m_i;
            }
        }
        if (!opened || !stack.empty())
            return std::nullopt;
        // After the document only line ends and the block's closing zero may follow.
        for (; m_i < m_text.size(); ++m_i)
            if (m_text[m_i] != '\r' && m_text[m_i] != '\n' && m_text[m_i] != '\0' && m_text[m_i] != ' ')
                return std::nullopt;
        FlushBytes();
        // The paragraph after the last \par is a document's end unless it holds text.
        if (m_doc.paragraphs.size() > 1 && m_doc.paragraphs.back().runs.empty())
            m_doc.paragraphs.pop_back();
        // Font and colour indexes start at 0, so both tables get at least one entry.
        if (m_doc.fonts.empty())
            m_doc.fonts.push_back("Arial");
        if (m_doc.colours.empty())
            m_doc.colours.push_back(0);
        return std::move(m_doc);
    }

private:
    void Character(GroupState& state, char c)
    {
        switch (state.destination) {
        case Destination::Text:
            // The pending bytes share one format, so a change flushes them first: "ab{\b c}d"
            // gives the runs ab, c in bold, and d.
            if (state.format.SameFormat(m_pendingFormat) || m_pending.empty()) {
                m_pendingFormat = state.format;
                m_pending += c;
            } else {
                FlushBytes();
                m_pendingFormat = state.format;
                m_pending += c;
            }
            break;
        case Destination::FontTable:
            if (c != ';')
                m_fontName += c;
            else
                EndTableEntry(state);
            break;
        case Destination::ColourTable:
            // A semicolon stores the colour gathered so far, so the leading one in
            // "{\colortbl;\red255;}" makes entry 0 black and red becomes entry 1.
            if (c == ';') {
                m_doc.colours.push_back(m_colour);
                m_colour = 0;
            }
            break;
        case Destination::Skip: break;
        }
    }

    // Windows-1252 bytes gathered into one run.
    void FlushBytes()
    {
        if (m_pending.empty())
            return;
        // Lands in the last paragraph, so it has to run before a new one is added.
        AppendText(m_pendingFormat, Cp1252ToUtf8(m_pending));
        m_pending.clear();
    }

    void AppendText(const RichTextRun& format, const std::string& utf8)
    {
        std::vector<RichTextRun>& runs = m_doc.paragraphs.back().runs;
        if (!runs.empty() && runs.back().SameFormat(format)) {
            runs.back().text += utf8;
            return;
        }
        RichTextRun run = format;
        run.text = utf8;
        runs.push_back(std::move(run));
    }

    void EndTableEntry(GroupState& state)
    {
        // An index of -1 means no entry is open, so the closing brace after a semicolon does not
        // store the name again.
        if (state.destination != Destination::FontTable || m_fontIndex < 0)
            return;
        std::string name = m_fontName;
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        // Numbers may be skipped: f5 in an empty table makes six entries, five of them empty, and
        // LayoutRichText uses Arial for an empty name.
        if (static_cast<std::size_t>(m_fontIndex) >= m_doc.fonts.size())
            m_doc.fonts.resize(static_cast<std::size_t>(m_fontIndex) + 1);
        m_doc.fonts[static_cast<std::size_t>(m_fontIndex)] = name;
        m_fontIndex = -1;
        m_fontName.clear();
    }

    void ControlWord(GroupState& state)
    {
        const RichTextControl control = ReadRichTextControl(m_text, m_i);
        // Moved on before the control is acted on, because SkipFallback continues from here.
        m_i = control.next;
        switch (control.kind) {
        case RichTextControlKind::End: break;
        case RichTextControlKind::Literal:
        case RichTextControlKind::Byte: Character(state, control.character); break;
        case RichTextControlKind::Ignorable: state.destination = Destination::Skip; break;
        case RichTextControlKind::Symbol:
            if (control.character == '~')
                Character(state, static_cast<char>(kNonBreakingSpace));
            break;
        case RichTextControlKind::Word: Apply(state, control.word, control.value); break;
        }
    }

    void Apply(GroupState& state, std::string_view word, std::optional<int32_t> value)
    {
        RichTextRun& f = state.format;
        // A switch without a number, or with one other than 0, is on: \b and \b1 set bold, \b0
        // ends it.
        const bool on = !value || *value != 0;
        // The order of these tests matters. Destination words come first and count in any group;
        // the table branches then catch \f and the colour words, so that inside a table they fill
        // entries instead of changing the text format. Only text groups reach the words after the
        // Skip test.
        if (word == "fonttbl") {
            state.destination = Destination::FontTable;
        } else if (word == "colortbl") {
            state.destination = Destination::ColourTable;
        } else if (std::find(std::begin(kSkippedDestinations), std::end(kSkippedDestinations), word) !=
                   std::end(kSkippedDestinations)) {
            state.destination = Destination::Skip;
        } else if (state.destination == Destination::FontTable) {
            if (word == "f" && value)
                m_fontIndex = *value;
        } else if (state.destination == Destination::ColourTable) {
            // Colours are 0xRRGGBB and a part replaces just its own byte: red 255, green 128 and
            // blue 0 give 0xFF8000.
            const uint32_t v = static_cast<uint32_t>(value.value_or(0)) & kByte;
            if (word == "red")
                m_colour = (m_colour & 0x00FFFF) | (v << 16);
            else if (word == "green")
                m_colour = (m_colour & 0xFF00FF) | (v << 8);
            else if (word == "blue")
                m_colour = (m_colour & 0xFFFF00) | v;
        } else if (state.destination == Destination::Skip) {
            return;
        } else if (word == "b") {
            f.bold = on;
        } else if (word == "i") {
            f.italic = on;
        } else if (word == "ul") {
            f.underline = on;
        } else if (word == "ulnone") {
            f.underline = false;
        } else if (word == "f" && value) {
            f.font = std::max(0, *value);
        } else if (word == "fs" && value) {
            f.halfPoints = *value > 0 ? *value : kDefaultHalfPoints;
        } else if (word == "cf" && value) {
            f.colour = std::max(0, *value);
        } else if (word == "plain") {
            const RichTextRun plain;
            f.bold = plain.bold, f.italic = plain.italic, f.underline = plain.underline;
            f.font = plain.font, f.halfPoints = plain.halfPoints, f.colour = plain.colour;
        } else if (word == "pard") {
            FlushBytes();
            m_doc.paragraphs.back().align = RichTextAlign::Left;
        } else if (word == "ql" || word == "qc" || word == "qr" || word == "qj") {
            FlushBytes();
            // Alignment belongs to the whole paragraph, so the last such word before its end also
            // decides for text already read.
            m_doc.paragraphs.back().align = word == "qc"   ? RichTextAlign::Centre
                                            : word == "qr" ? RichTextAlign::Right
                                            : word == "qj" ? RichTextAlign::Justify
                                                           : RichTextAlign::Left;
        } else if (word == "par" || word == "line") {
            // Pending text must go out while its own paragraph is still the last. The new
            // paragraph takes over the alignment, so "\qc a\par b" centres both.
            FlushBytes();
            const RichTextAlign align = m_doc.paragraphs.back().align;
            m_doc.paragraphs.emplace_back().align = align;
        } else if (word == "tab") {
            Character(state, '\t');
        } else if (word == "uc" && value) {
            state.skipAfterUnicode = std::max(0, *value);
        } else if (word == "u" && value) {
            // Without this, bytes read earlier would land after the character.
            FlushBytes();
            int32_t code = *value;
            // RTF writes these numbers as signed 16-bit, so codes above 32767 come as negatives:
            // -3913 + 65536 = 61623, or U+F0B7.
            if (code < 0)
                code += 65536;
            std::string utf8;
            AppendUtf8(utf8, static_cast<char32_t>(code));
            AppendText(f, utf8);
            SkipFallback(state.skipAfterUnicode);
        }
    }

    // The characters that stand in for a \u character in older readers.
    void SkipFallback(int32_t count)
    {
        while (count > 0 && m_i < m_text.size()) {
            const char c = m_text[m_i];
            if (c == '{' || c == '}')
                return;
            // A \'xx escape is one fallback character in four bytes. The jump may pass the end of
            // the text, which the loops' < tests allow for.
            if (c == '\\' && m_i + 1 < m_text.size() && m_text[m_i + 1] == '\'')
                m_i += 4;
            else
                ++m_i;
            --count;
        }
    }

    std::string_view m_text;
    std::size_t m_i = 0;
    RichTextDocument m_doc;
    std::string m_pending;
    RichTextRun m_pendingFormat;
    int32_t m_fontIndex = -1;
    std::string m_fontName;
    uint32_t m_colour = 0;
};

void WriteEscaped(std::string& out, std::string_view utf8)
{
    for (const char32_t c : Utf8CodePoints(utf8)) {
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else {
            std::string one;
            AppendUtf8(one, c);
            const std::string cp = IsCp1252Representable(one) ? Utf8ToCp1252(one) : std::string();
            char buffer[16];
            if (cp.size() == 1 && c < 0x10000) {
                std::snprintf(buffer, sizeof buffer, "\\'%02x", static_cast<unsigned char>(cp[0]));
            } else {
                const int32_t signedCode =
                    c > 0x7FFF && c < 0x10000 ? static_cast<int32_t>(c) - 65536 : static_cast<int32_t>(c);
                std::snprintf(buffer, sizeof buffer, "\\u%d?", signedCode);
            }
            out += buffer;
        }
    }
}

int32_t HeightTenths(int32_t halfPoints)
{
    // Rounds to the nearest tenth of a millimetre: 24 half points are 42.33, so 42.
    return std::max<int32_t>(1, static_cast<int32_t>(halfPoints * kTenthsPerHalfPoint + 0.5));
}

}  // namespace

RichTextControl ReadRichTextControl(std::string_view text, std::size_t at)
{
    RichTextControl control;
    // The position passed in must be that of the backslash. The next position lies beyond it on
    // all paths, which keeps the reader's loop moving.
    std::size_t i = at + 1;
    if (i >= text.size()) {
        control.next = text.size();
        return control;
    }
    const char n = text[i];
    control.character = n;
    control.next = i + 1;
    if (n == '\\' || n == '{' || n == '}') {
        control.kind = RichTextControlKind::Literal;
        return control;
    }
    if (n == '*') {
        control.kind = RichTextControlKind::Ignorable;
        return control;
    }
    if (n == '\'') {
        const int hi = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        control.next = std::min(text.size(), i + 3);
        control.kind = hi >= 0 && lo >= 0 ? RichTextControlKind::Byte : RichTextControlKind::Symbol;
        if (control.kind == RichTextControlKind::Byte)
            control.character = static_cast<char>(hi * kHexBase + lo);
        return control;
    }
    if (!std::isalpha(static_cast<unsigned char>(n))) {
        control.kind = RichTextControlKind::Symbol;
        return control;
    }
    std::size_t end = i;
    while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
        ++end;
    control.kind = RichTextControlKind::Word;
    control.word = text.substr(i, end - i);
    // For "\fs24 x" the word is fs, the value 24, and next points at x.
    if (end < text.size() && (text[end] == '-' || std::isdigit(static_cast<unsigned char>(text[end])))) {
        const std::size_t start = end;
        ++end;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        control.value =
            static_cast<int32_t>(std::strtol(std::string(text.substr(start, end - start)).c_str(), nullptr, 10));
    }
    // One space belongs to the control; a second one is text.
    if (end < text.size() && text[end] == ' ')
        ++end;
    control.next = end;
    return control;
}

// A new format field must be compared here, or runs that differ only in it would be merged and the
// writer could leave it out.
bool RichTextRun::SameFormat(const RichTextRun& o) const
{
    return bold == o.bold && italic == o.italic && underline == o.underline && font == o.font &&
           halfPoints == o.halfPoints && colour == o.colour;
}

std::optional<RichTextDocument> ReadRichText(std::span<const uint8_t> bytes)
{
    return Reader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).Read();
}

std::vector<uint8_t> WriteRichText(const RichTextDocument& document)
{
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl";
    for (std::size_t i = 0; i < document.fonts.size(); ++i) {
        out += "{\\f" + std::to_string(i) + ' ';
        WriteEscaped(out, document.fonts[i]);
        out += ";}";
    }
    out += "}\n";
    // Colour 0 goes out as the empty first entry, which reads back as 0, so a table with just that
    // entry is not written.
    if (document.colours.size() > 1) {
        out += "{\\colortbl;";
        for (std::size_t i = 1; i < document.colours.size(); ++i) {
            const uint32_t c = document.colours[i];
            out += "\\red" + std::to_string((c >> 16) & kByte) + "\\green" + std::to_string((c >> 8) & kByte) +
                   "\\blue" + std::to_string(c & kByte) + ';';
        }
        out += "}\n";
    }
    const RichTextRun plain;
    for (const RichTextParagraph& p : document.paragraphs) {
        // Clears the alignment that \par would carry over; left needs no word of its own.
        out += "\\pard";
        switch (p.align) {
        case RichTextAlign::Centre: out += "\\qc"; break;
        case RichTextAlign::Right: out += "\\qr"; break;
        case RichTextAlign::Justify: out += "\\qj"; break;
        case RichTextAlign::Left: break;
        }
        // Ends the control word; without it, text starting with a letter or digit would be read as
        // part of it.
        out += ' ';
        for (const RichTextRun& r : p.runs) {
            // Text in the default format needs no group, because other formats are set only inside
            // braces and end with them.
            if (r.SameFormat(plain)) {
                WriteEscaped(out, r.text);
                continue;
            }
            out += '{';
            if (r.bold)
                out += "\\b";
            if (r.italic)
                out += "\\i";
            if (r.underline)
                out += "\\ul";
            if (r.font != plain.font)
                out += "\\f" + std::to_string(r.font);
            if (r.halfPoints != plain.halfPoints)
                out += "\\fs" + std::to_string(r.halfPoints);
            if (r.colour != plain.colour)
                out += "\\cf" + std::to_string(r.colour);
            out += ' ';
            WriteEscaped(out, r.text);
            out += '}';
        }
        // The last paragraph gets one too; the reader drops the empty paragraph this leaves
        // behind.
        out += "\\par\n";
    }
    out += '}';
    return {out.begin(), out.end()};
}

std::vector<RichTextLine> LayoutRichText(const RichTextDocument& document, int32_t width,
                                         const RichTextMeasure& measure)
{
    std::vector<RichTextLine> lines;
    int32_t top = 0;
    for (const RichTextParagraph& p : document.paragraphs) {
        // The words of the paragraph with the spaces after them, in their
        // run's font; a word whose format changes inside it is several.
        struct Word {
            std::string text;
            std::string spaces;
            LogFont font;
            uint32_t colour;
            bool breakable;  // a line may end before it
        };
        std::vector<Word> words;
        // The height of a line without pieces: that of the paragraph's last run, or 12 points when
        // it has no runs.
        int32_t plainHeight = HeightTenths(kDefaultHalfPoints);
        for (const RichTextRun& r : p.runs) {
            LogFont font;
            font.lfHeight = HeightTenths(r.halfPoints);
            font.lfWeight = r.bold ? kBoldWeight : kNormalWeight;
            font.lfItalic = r.italic ? 1 : 0;
            font.lfUnderline = r.underline ? 1 : 0;
            font.lfFaceName = r.font >= 0 && static_cast<std::size_t>(r.font) < document.fonts.size() &&
                                      !document.fonts[static_cast<std::size_t>(r.font)].empty()
                                  ? document.fonts[static_cast<std::size_t>(r.font)]
                                  : std::string("Arial");
            plainHeight = font.lfHeight;
            const uint32_t colour = r.colour >= 0 && static_cast<std::size_t>(r.colour) < document.colours.size()
                                        ? document.colours[static_cast<std::size_t>(r.colour)]
                                        : 0;
            std::size_t i = 0;
            while (i < r.text.size()) {
                // "ab  cd" gives ab with two spaces, then cd with none; leading spaces give a word
                // with empty text.
                const std::size_t wordEnd = std::min(r.text.find(' ', i), r.text.size());
                const std::size_t spaceEnd = std::min(r.text.find_first_not_of(' ', wordEnd), r.text.size());
                // Only spaces allow a break, so a word that is half in bold stays together.
                const bool breakable = words.empty() || !words.back().spaces.empty();
                words.push_back(Word{r.text.substr(i, wordEnd - i), r.text.substr(wordEnd, spaceEnd - wordEnd), font,
                                     colour, breakable});
                i = spaceEnd;
            }
        }
        RichTextLine line;
        int32_t x = 0;
        int32_t lineWidth = 0;  // without the spaces after the last word
        // Closes the line being built and clears it, x and lineWidth for the next one. With a
        // tallest face of 42 the line height is 42 * 12 / 10 = 50.
        const auto finish = [&] {
            int32_t height = 0;
            for (const RichTextPiece& piece : line.pieces)
                height = std::max(height, piece.font.lfHeight);
            if (height == 0)
                height = plainHeight;
            const int32_t spare = std::max(0, width - lineWidth);
            const int32_t shift = p.align == RichTextAlign::Centre  ? spare / 2
                                  : p.align == RichTextAlign::Right ? spare
                                                                    : 0;
            for (RichTextPiece& piece : line.pieces)
                piece.x += shift;
            line.top = top;
            line.height = height * kLineSpacingTenths / kTenth;
            top += line.height;
            lines.push_back(std::move(line));
            line = RichTextLine{};
            x = 0;
            lineWidth = 0;
        };
        for (const Word& w : words) {
            const int32_t wordWidth = w.text.empty() ? 0 : measure(w.font, w.text);
            // The first word stays whatever its width, as a break would only leave an empty line.
            // With width 100, after a word of 60 and a space of 10, a word of 40 would reach 110
            // and so starts the next line.
            if (!line.pieces.empty() && w.breakable && x + wordWidth > width && !w.text.empty())
                finish();
            if (!w.text.empty())
                line.pieces.push_back(RichTextPiece{x, w.text, w.font, w.colour});
            x += wordWidth;
            // Taken before the word's own spaces are added, so spaces at a line's end do not shift
            // centred or right-aligned text.
            lineWidth = x;
            if (!w.spaces.empty())
                x += measure(w.font, w.spaces);
        }
        // Runs for an empty paragraph too, which therefore takes up one line.
        finish();
    }
    return lines;
}
