#pragma once
// The rich-text control of the rich-text editor: a text edit that takes and
// gives its document as RTF bytes, runs the editor's commands by their
// codes (a code it cannot carry out is reported unavailable and never run),
// and stores its text in chunks into an archive.

#include <QTextEdit>

#include <cstddef>
#include <cstdint>
#include <vector>

// Where the text is serialised: bytes written in order, or read back.
class ITerArchive {
public:
    virtual ~ITerArchive() = default;
    virtual bool IsStoring() const = 0;
    virtual void Write(const uint8_t* data, std::size_t size) = 0;
    // The bytes read, fewer at the end of the archive.
    virtual std::size_t Read(uint8_t* data, std::size_t size) = 0;
};

// Command codes of the control.
namespace TerCommand {
inline constexpr int LineBegin = 610;
inline constexpr int LineEnd = 611;
inline constexpr int FileBegin = 612;
inline constexpr int FileEnd = 613;
inline constexpr int NextWord = 620;
inline constexpr int PreviousWord = 621;
inline constexpr int SelectAll = 625;
inline constexpr int NewDocument = 626;
inline constexpr int Cut = 628;
inline constexpr int Copy = 629;
inline constexpr int Paste = 630;
inline constexpr int Undo = 638;
inline constexpr int Normal = 647;
inline constexpr int Bold = 648;
inline constexpr int Underline = 649;
inline constexpr int Italic = 650;
inline constexpr int AlignLeft = 656;
inline constexpr int AlignCentre = 657;
inline constexpr int AlignRight = 658;
inline constexpr int Justify = 663;
inline constexpr int Redo = 747;
}  // namespace TerCommand

class CTer : public QTextEdit {
    Q_OBJECT
public:
    // Texts are written and read in chunks of this many bytes.
    static constexpr std::size_t kChunk = 16384;

    explicit CTer(QWidget* parent = nullptr);

    // Runs the command when the control can; 1 when it ran, else 0.
    int Command(int code);
    bool IsCommandEnabled(int code) const;
    bool IsCommandChecked(int code) const;
    // The document as RTF, kept as the last taken block; its size.
    std::size_t GetText();
    const std::vector<uint8_t>& LastText() const { return m_block; }
    // Loads the block; bytes that are no readable rich text as plain text.
    void SetTextBlock(const std::vector<uint8_t>& block);
    void SetText(const std::vector<uint8_t>& block);
    // Hands the document over; an empty document leaves the target empty.
    void TakeText(std::vector<uint8_t>& target);
    // The empty document: one carriage return.
    void ClearText();
    bool IsModified() const;
    void SetModified(bool on);
    // Throws std::runtime_error on a short read.
    void Serialize(ITerArchive& archive);

private:
    std::vector<uint8_t> m_block;
};
