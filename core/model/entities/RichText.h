#pragma once
// The rich-text documents of formatted-text pictures: a reader of RTF into
// paragraphs of formatted runs, a writer back to RTF, and a layout of the
// paragraphs on a page of given width. The formats carried are those the
// editor offers: bold, italic, underline, font face and size, colour, and
// the paragraph alignment. Other groups of a document keep only their text.

#include "platform/gdi/RenderDevice.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class RichTextAlign { Left, Centre, Right, Justify };

struct RichTextRun {
    std::string text;  // UTF-8
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int32_t font = 0;         // index in the font table
    int32_t halfPoints = 24;  // the size in half points
    int32_t colour = 0;       // index in the colour table; 0 the automatic colour
    bool SameFormat(const RichTextRun& other) const;
};

struct RichTextParagraph {
    RichTextAlign align = RichTextAlign::Left;
    std::vector<RichTextRun> runs;
};

struct RichTextDocument {
    std::vector<std::string> fonts{"Arial"};
    // 0x00RRGGBB; entry 0 is the automatic colour (black).
    std::vector<uint32_t> colours{0};
    std::vector<RichTextParagraph> paragraphs;
};

// What follows a backslash in a rich-text stream: an escaped brace or
// backslash (Literal), the mark of an ignorable destination (Ignorable), a
// byte given in hex (Byte), another single character (Symbol; a damaged hex
// escape is one too), or a control word with its optional number (Word).
// End: the stream ends after the backslash.
enum class RichTextControlKind { End, Literal, Ignorable, Byte, Symbol, Word };

struct RichTextControl {
    RichTextControlKind kind = RichTextControlKind::End;
    char character = 0;  // Literal, Byte, Symbol
    std::string_view word;
    std::optional<int32_t> value;
    std::size_t next = 0;  // where the stream goes on
};

// The control whose backslash stands at index at of text.
RichTextControl ReadRichTextControl(std::string_view text, std::size_t at);

// The document; nullopt when the bytes are no RTF or its groups do not close.
std::optional<RichTextDocument> ReadRichText(std::span<const uint8_t> bytes);
std::vector<uint8_t> WriteRichText(const RichTextDocument& document);

// One piece of a laid-out line, in tenths of a millimetre on the page.
struct RichTextPiece {
    int32_t x = 0;
    std::string text;
    LogFont font;  // lfHeight in tenths of a millimetre
    uint32_t colour = 0;
};

struct RichTextLine {
    int32_t top = 0;
    int32_t height = 0;
    std::vector<RichTextPiece> pieces;
};

// The width of the text in a font, both in the same units.
using RichTextMeasure = std::function<int32_t(const LogFont& font, std::string_view text)>;

// The paragraphs broken into lines no wider than width (a word wider than
// the width gets a line of its own), each line placed by its alignment.
std::vector<RichTextLine> LayoutRichText(const RichTextDocument& document, int32_t width,
                                         const RichTextMeasure& measure);
