/*
 * Turns a block of rich-text bytes into placed lines and paints them into a device rectangle.
 * LayoutRichTextBlock parses the block with ReadRichText and, when that fails, builds a document
 * from RichTextPlainLines, so damaged input still shows its text. Its result goes to
 * DrawRichTextLines, which must get the same page width for the pieces to land where they were
 * laid out. Layout works in tenths of a millimetre, and only drawing scales to device units. Both
 * put the device state back before they return.
 */
#include "core/model/entities/RichTextRenderer.h"

#include "platform/base/Encoding.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace {

// Groups of these destinations hold tables and settings, not text.
constexpr std::string_view kSkippedDestinations[] = {"fonttbl", "colortbl", "stylesheet", "info",     "pict",
                                                     "header",  "footer",   "listtable",  "generator"};
// Deeper nesting is not a document.
constexpr int kMaxGroupDepth = 256;
// Line spacing as a share of the face height, in tenths.
constexpr int32_t kLineSpacingTenths = 12;
constexpr int32_t kTenth = 10;

// CR LF counts as one break, a lone CR or LF as one each: "a\r\n\nb" gives "a", "" and "b". Empty
// input gives one empty line, and a final break leaves an empty last line.
std::vector<std::string> SplitPlain(std::string_view text)
{
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    for (std::string& l : lines)
        l = Cp1252ToUtf8(l);
    return lines;
}

}  // namespace

std::vector<std::string> RichTextPlainLines(std::span<const uint8_t> document)
{
    const std::string_view text(reinterpret_cast<const char*>(document.data()), document.size());
    if (text.substr(0, 5) != "{\\rtf")
        return SplitPlain(text);
    std::vector<std::string> lines(1);
    // One flag per open group, with a base entry for the text outside them. The base entry is
    // never popped, so back() stays valid even when closing braces outnumber opening ones.
    std::vector<bool> skipping{false};
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '{') {
            // The base entry counts too, so the 256th nested opening brace ends the scan. The text
            // gathered up to there is still returned.
            if (skipping.size() >= kMaxGroupDepth)
                break;
            // A nested group inherits its parent's state, so groups inside a font table stay
            // silent as well.
            skipping.push_back(skipping.back());
            ++i;
            continue;
        }
        if (c == '}') {
            if (skipping.size() > 1)
                skipping.pop_back();
            ++i;
            continue;
        }
        // Raw line ends in the stream are layout of the source; only the words par and line break
        // a line.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (!skipping.back())
                lines.back() += c;
            ++i;
            continue;
        }
        // A control word, symbol or escaped byte.
        const RichTextControl control = ReadRichTextControl(text, i);
        i = control.next;
        switch (control.kind) {
        case RichTextControlKind::End: break;
        case RichTextControlKind::Literal:
        case RichTextControlKind::Byte:
            if (!skipping.back())
                lines.back() += control.character;
            break;
        // Silences the rest of the current group; closing it brings back the state of the group
        // around it.
        case RichTextControlKind::Ignorable: skipping.back() = true; break;
        case RichTextControlKind::Symbol: break;
        case RichTextControlKind::Word:
            if (std::find(std::begin(kSkippedDestinations), std::end(kSkippedDestinations), control.word) !=
                std::end(kSkippedDestinations))
                skipping.back() = true;
            else if (!skipping.back() && (control.word == "par" || control.word == "line"))
                lines.emplace_back();
            else if (!skipping.back() && control.word == "tab")
                lines.back() += '\t';
            break;
        }
    }
    // The usual closing par would leave an empty line at the end. The first line stays even when
    // empty, so the result has at least one entry.
    while (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    // Converted only now, because raw characters and hex escapes were both gathered as
    // Windows-1252 bytes.
    for (std::string& l : lines)
        l = Cp1252ToUtf8(l);
    return lines;
}

std::vector<RichTextLine> LayoutRichTextBlock(IRenderDevice& device, std::span<const uint8_t> block, int32_t pageWidth)
{
    std::optional<RichTextDocument> document = ReadRichText(block);
    if (!document) {
        // The fresh document brings its default font and colour tables, whose entry 0 the default
        // runs refer to.
        document.emplace();
        for (std::string& line : RichTextPlainLines(block))
            document->paragraphs.push_back(RichTextParagraph{RichTextAlign::Left, {RichTextRun{std::move(line)}}});
    }
    // Measuring selects fonts into the device; the saved state keeps them from leaking to the
    // caller.
    const int saved = device.SaveDC();
    // Measured in a face as many pixels high as it is tenths of a millimetre.
    const auto measure = [&device](const LogFont& font, std::string_view text) {
        LogFont f = font;
        // A negative lfHeight asks for the character height, a positive one for the cell height,
        // which includes internal leading.
        f.lfHeight = -font.lfHeight;
        device.SetFont(f);
        return device.GetTextExtent(text).cx;
    };
    std::vector<RichTextLine> lines = LayoutRichText(*document, pageWidth, measure);
    device.RestoreDC(saved);
    return lines;
}

void DrawRichTextLines(IRenderDevice& device, const std::vector<RichTextLine>& lines, const DeviceRect& rect,
                       int32_t pageWidth, int32_t pageHeight)
{
    // Page sizes of zero would divide by zero in the scales below, and an empty rectangle has
    // nothing to show.
    if (rect.Height() <= 0 || rect.Width() <= 0 || pageHeight <= 0 || pageWidth <= 0)
        return;
    const double sx = static_cast<double>(rect.Width()) / pageWidth;
    const double sy = static_cast<double>(rect.Height()) / pageHeight;
    const int saved = device.SaveDC();
    device.IntersectClipRect(rect);
    device.SetTextAlign(TextAlign{});
    device.SetBkMode(BackgroundMode::Transparent);
    for (const RichTextLine& line : lines) {
        const int32_t lineTop = rect.top + static_cast<int32_t>(std::lround(line.top * sy));
        // Ends the loop instead of skipping the line, which relies on the lines being ordered by
        // top.
        if (lineTop >= rect.bottom)
            break;
        // Faces of one line stand on one baseline.
        const int32_t faceTop = line.height * kTenth / kLineSpacingTenths;
        for (const RichTextPiece& piece : line.pieces) {
            const int32_t height = static_cast<int32_t>(std::lround(piece.font.lfHeight * sy));
            // A face that rounds to zero must not be drawn: height 0 makes the font mapper choose
            // its default size, far too large here.
            if (height < 1)
                continue;
            LogFont font = piece.font;
            font.lfHeight = -height;
            device.SetFont(font);
            device.SetTextColor(
                DeviceRgb((piece.colour >> 16) & 0xFF, (piece.colour >> 8) & 0xFF, piece.colour & 0xFF));
            const int32_t y = lineTop + static_cast<int32_t>(std::lround((faceTop - piece.font.lfHeight) * sy));
            device.TextOut(rect.left + static_cast<int32_t>(std::lround(piece.x * sx)), y, piece.text);
        }
    }
    device.RestoreDC(saved);
}
