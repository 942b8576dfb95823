// The model's headers come before Qt's, whose keyword macros they would meet.
#include "core/model/entities/RichText.h"
#include "core/model/entities/RichTextRenderer.h"

#include "ui/dialogs/CTer.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// Compared with >=, so heavier weights also count as bold; loading sets exactly this weight.
constexpr int kBoldWeight = QFont::Bold;
constexpr uint8_t kCarriageReturn = 13;
constexpr double kDefaultPoints = 12.0;

// Tests single flags because a Qt alignment can also carry vertical ones. Whatever matches none of
// the three counts as left.
RichTextAlign FromQt(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return RichTextAlign::Centre;
    if (a & Qt::AlignRight)
        return RichTextAlign::Right;
    if (a & Qt::AlignJustify)
        return RichTextAlign::Justify;
    return RichTextAlign::Left;
}

Qt::Alignment ToQt(RichTextAlign a)
{
    switch (a) {
    case RichTextAlign::Centre: return Qt::AlignHCenter;
    case RichTextAlign::Right: return Qt::AlignRight;
    case RichTextAlign::Justify: return Qt::AlignJustify;
    case RichTextAlign::Left: break;
    }
    return Qt::AlignLeft;
}

// Finds the face or appends it, so each face is listed once and the index stays valid while the
// list only grows.
int32_t IndexOf(std::vector<std::string>& fonts, const std::string& face)
{
    const auto it = std::find(fonts.begin(), fonts.end(), face);
    if (it != fonts.end())
        return static_cast<int32_t>(it - fonts.begin());
    fonts.push_back(face);
    return static_cast<int32_t>(fonts.size() - 1);
}

// The search skips entry 0, which stands for no colour of its own, so a real colour never gets
// index 0. The list must already hold that entry, since begin() + 1 needs a list that is not
// empty.
int32_t IndexOf(std::vector<uint32_t>& colours, uint32_t rgb)
{
    const auto it = std::find(colours.begin() + 1, colours.end(), rgb);
    if (it != colours.end())
        return static_cast<int32_t>(it - colours.begin());
    colours.push_back(rgb);
    return static_cast<int32_t>(colours.size() - 1);
}

// Each text block becomes a paragraph and each valid fragment a run. The font and colour tables
// are built on the way, in order of first use.
RichTextDocument FromDocument(const QTextDocument& doc)
{
    RichTextDocument out;
    // Only the fonts are emptied, so the first face met gets index 0. The colours are kept because
    // IndexOf relies on their entry 0.
    out.fonts.clear();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        RichTextParagraph p;
        p.align = FromQt(block.blockFormat().alignment());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat f = fragment.charFormat();
            RichTextRun run;
            run.text = fragment.text().toStdString();
            run.bold = f.fontWeight() >= kBoldWeight;
            run.italic = f.fontItalic();
            run.underline = f.fontUnderline();
            const QStringList families = f.fontFamilies().toStringList();
            run.font = IndexOf(out.fonts, families.isEmpty() ? std::string("Arial") : families.front().toStdString());
            // A size of 0 means the format sets none. Sizes are kept in half points: 10.5 becomes
            // 21, and the default 12 becomes 24.
            const double points = f.fontPointSize() > 0 ? f.fontPointSize() : kDefaultPoints;
            run.halfPoints = static_cast<int32_t>(std::lround(points * 2));
            if (f.hasProperty(QTextFormat::ForegroundBrush)) {
                const QColor c = f.foreground().color();
                const uint32_t rgb = (static_cast<uint32_t>(c.red()) << 16) | (static_cast<uint32_t>(c.green()) << 8) |
                                     static_cast<uint32_t>(c.blue());
                // Black shares index 0 with text that has no colour set. Other colours are packed
                // as 0xRRGGBB, so red 255, green 128, blue 0 is looked up as 0xFF8000.
                run.colour = rgb == 0 ? 0 : IndexOf(out.colours, rgb);
            }
            // Qt may split text over properties a run does not hold; neighbours that look the same
            // here are joined into one run.
            if (!p.runs.empty() && p.runs.back().SameFormat(run))
                p.runs.back().text += run.text;
            else
                p.runs.push_back(std::move(run));
        }
        out.paragraphs.push_back(std::move(p));
    }
    // A document without text has met no face, yet font index 0 must still name one.
    if (out.fonts.empty())
        out.fonts.push_back("Arial");
    return out;
}

void ToDocument(const RichTextDocument& in, QTextDocument& doc)
{
    doc.clear();
    QTextCursor cursor(&doc);
    bool first = true;
    for (const RichTextParagraph& p : in.paragraphs) {
        QTextBlockFormat bf;
        bf.setAlignment(ToQt(p.align));
        // A cleared document still has one empty block. The first paragraph takes it over, as
        // inserting a block there would leave an empty line on top; three paragraphs need two
        // inserts.
        if (first)
            cursor.setBlockFormat(bf);
        else
            cursor.insertBlock(bf);
        first = false;
        for (const RichTextRun& r : p.runs) {
            QTextCharFormat f;
            f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
            f.setFontItalic(r.italic);
            f.setFontUnderline(r.underline);
            // A negative index falls back to entry 0, and one past the end of the table to Arial.
            const std::size_t font = static_cast<std::size_t>(std::max(0, r.font));
            f.setFontFamilies({QString::fromStdString(font < in.fonts.size() ? in.fonts[font] : "Arial")});
            f.setFontPointSize(r.halfPoints / 2.0);
            const std::size_t colour = static_cast<std::size_t>(std::max(0, r.colour));
            // Index 0 and indexes outside the table leave the foreground unset, so the text takes
            // the control's own colour.
            if (r.colour > 0 && colour < in.colours.size()) {
                const uint32_t c = in.colours[colour];
                f.setForeground(QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
            }
            cursor.insertText(QString::fromStdString(r.text), f);
        }
    }
}

}  // namespace

CTer::CTer(QWidget* parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("CTer"));
    // Pasted and dropped text comes in plain; formatting arises from the commands and from loaded
    // blocks.
    setAcceptRichText(false);
}

// Command() asks here first, so a new code needs a case in both switches: without one here it is
// refused before it can run.
bool CTer::IsCommandEnabled(int code) const
{
    switch (code) {
    case TerCommand::Undo: return document()->isUndoAvailable();
    case TerCommand::Redo: return document()->isRedoAvailable();
    case TerCommand::Cut:
    case TerCommand::Copy: return textCursor().hasSelection();
    case TerCommand::Paste: return canPaste();
    case TerCommand::LineBegin:
    case TerCommand::LineEnd:
    case TerCommand::FileBegin:
    case TerCommand::FileEnd:
    case TerCommand::NextWord:
    case TerCommand::PreviousWord:
    case TerCommand::SelectAll:
    case TerCommand::NewDocument:
    case TerCommand::Normal:
    case TerCommand::Bold:
    case TerCommand::Underline:
    case TerCommand::Italic:
    case TerCommand::AlignLeft:
    case TerCommand::AlignCentre:
    case TerCommand::AlignRight:
    case TerCommand::Justify: return true;
    default: return false;
    }
}

// Reads the format at the cursor, which Command() uses to decide which way a toggle goes. Codes
// without an on or off state are never checked.
bool CTer::IsCommandChecked(int code) const
{
    const QTextCharFormat f = currentCharFormat();
    switch (code) {
    case TerCommand::Bold: return f.fontWeight() >= kBoldWeight;
    case TerCommand::Italic: return f.fontItalic();
    case TerCommand::Underline: return f.fontUnderline();
    case TerCommand::AlignLeft: return FromQt(alignment()) == RichTextAlign::Left;
    case TerCommand::AlignCentre: return FromQt(alignment()) == RichTextAlign::Centre;
    case TerCommand::AlignRight: return FromQt(alignment()) == RichTextAlign::Right;
    case TerCommand::Justify: return FromQt(alignment()) == RichTextAlign::Justify;
    default: return false;
    }
}

int CTer::Command(int code)
{
    if (!IsCommandEnabled(code))
        return 0;
    const auto move = [this](QTextCursor::MoveOperation op) { moveCursor(op); };
    switch (code) {
    case TerCommand::Undo: undo(); break;
    case TerCommand::Redo: redo(); break;
    case TerCommand::Cut: cut(); break;
    case TerCommand::Copy: copy(); break;
    case TerCommand::Paste: paste(); break;
    case TerCommand::SelectAll: selectAll(); break;
    case TerCommand::NewDocument: ClearText(); break;
    case TerCommand::LineBegin: move(QTextCursor::StartOfLine); break;
    case TerCommand::LineEnd: move(QTextCursor::EndOfLine); break;
    case TerCommand::FileBegin: move(QTextCursor::Start); break;
    case TerCommand::FileEnd: move(QTextCursor::End); break;
    case TerCommand::NextWord: move(QTextCursor::NextWord); break;
    case TerCommand::PreviousWord: move(QTextCursor::PreviousWord); break;
    // Merging changes only the three properties set here; font, size and colour stay as they are.
    case TerCommand::Normal: {
        QTextCharFormat f;
        f.setFontWeight(QFont::Normal);
        f.setFontItalic(false);
        f.setFontUnderline(false);
        mergeCurrentCharFormat(f);
        break;
    }
    case TerCommand::Bold: setFontWeight(IsCommandChecked(code) ? QFont::Normal : QFont::Bold); break;
    case TerCommand::Italic: setFontItalic(!IsCommandChecked(code)); break;
    case TerCommand::Underline: setFontUnderline(!IsCommandChecked(code)); break;
    case TerCommand::AlignLeft: setAlignment(Qt::AlignLeft); break;
    case TerCommand::AlignCentre: setAlignment(Qt::AlignHCenter); break;
    case TerCommand::AlignRight: setAlignment(Qt::AlignRight); break;
    case TerCommand::Justify: setAlignment(Qt::AlignJustify); break;
    default: return 0;
    }
    return 1;
}

// Overwrites m_block with a fresh RTF copy of the document, which Serialize() and TakeText() then
// use and empty.
std::size_t CTer::GetText()
{
    m_block = WriteRichText(FromDocument(*document()));
    return m_block.size();
}

// Replaces the whole document. Painting is off meanwhile, so the half-built text is not shown.
void CTer::SetTextBlock(const std::vector<uint8_t>& block)
{
    setUpdatesEnabled(false);
    std::optional<RichTextDocument> doc = ReadRichText(block);
    // Not readable as rich text: each plain line becomes a left-aligned paragraph with one run of
    // default format.
    if (!doc) {
        doc.emplace();
        for (std::string& line : RichTextPlainLines(block))
            doc->paragraphs.push_back(RichTextParagraph{RichTextAlign::Left, {RichTextRun{std::move(line)}}});
    }
    ToDocument(*doc, *document());
    document()->setModified(false);
    document()->clearUndoRedoStacks();
    setUpdatesEnabled(true);
}

// LastText() is empty afterwards. The block must not be a reference to LastText(), since that
// buffer is cleared before the block is read.
void CTer::SetText(const std::vector<uint8_t>& block)
{
    GetText();
    m_block.clear();
    SetTextBlock(block);
}

void CTer::TakeText(std::vector<uint8_t>& target)
{
    target.clear();
    if (GetText() != 0)
        target = std::move(m_block);
    // A moved-from vector has no promised content, so it is cleared to leave LastText() empty.
    m_block.clear();
}

// Goes through the normal load, so a new document also starts unmodified and without undo steps.
void CTer::ClearText()
{
    SetTextBlock({kCarriageReturn});
}

bool CTer::IsModified() const
{
    return document()->isModified();
}

void CTer::SetModified(bool on)
{
    document()->setModified(on);
}

// The stored form is a four-byte size in the machine's byte order, followed by the RTF bytes. A
// text of 40000 bytes is written in chunks of 16384, 16384 and 7232. Storing marks the document as
// unmodified.
void CTer::Serialize(ITerArchive& archive)
{
    if (archive.IsStoring()) {
        const std::size_t size = GetText();
        const auto stored = static_cast<uint32_t>(size);
        archive.Write(reinterpret_cast<const uint8_t*>(&stored), sizeof stored);
        for (std::size_t done = 0; done < size; done += kChunk)
            archive.Write(m_block.data() + done, std::min(kChunk, size - done));
        m_block.clear();
        SetModified(false);
        return;
    }
    uint32_t size = 0;
    if (archive.Read(reinterpret_cast<uint8_t*>(&size), sizeof size) != sizeof size)
        throw std::runtime_error("end of file");
    std::vector<uint8_t> block(size);
    for (std::size_t done = 0; done < size; done += kChunk) {
        const std::size_t want = std::min<std::size_t>(kChunk, size - done);
        if (archive.Read(block.data() + done, want) != want)
            throw std::runtime_error("end of file");
    }
    // Reached only once every byte has been read, so a short archive throws and leaves the present
    // document as it was.
    SetTextBlock(block);
}
