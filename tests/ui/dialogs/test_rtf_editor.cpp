// The rich-text editor and its control: the text handed in and back on each
// way of closing, the questions asked, the menu commands (offered only when
// the control can carry them out), and the chunked serialisation.

#include "core/model/entities/RichText.h"
#include "tests/support/TestSupport.h"

#include "ui/dialogs/CDialRtfEditor.h"
#include "ui/dialogs/CTer.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Drives a CDialRtfEditor and its CTer control with key presses and menu actions, then compares
// the RTF block handed back with the one handed in. The Editor fixture loads kHanded and shows the
// dialog; a test then edits, closes and reads GetTextHandle. Bytes serves exact comparisons, while
// Joined compares only the text, because an edited text comes back rewritten. Questions are
// answered and recorded by TestReporter. The last tests run CTer::Serialize against a
// RecordingArchive that notes the size of each transfer.
std::vector<uint8_t> Bytes(const std::string& s)
{
    return {s.begin(), s.end()};
}

// Not in the form we write, so that a rewrite would show.
const std::string kHanded = "{\\rtf1\\ansi {\\b Hello}   world\\par}";

// Runs are joined with nothing between paragraphs, so paragraph breaks do not show. A block that
// cannot be parsed gives an empty string, so a match with a non-empty text also proves that the
// block parsed.
std::string Joined(const std::vector<uint8_t>& rtf)
{
    const std::optional<RichTextDocument> doc = ReadRichText(rtf);
    std::string out;
    if (doc)
        for (const RichTextParagraph& p : doc->paragraphs)
            for (const RichTextRun& r : p.runs)
                out += r.text;
    return out;
}

// Each test gets a fresh dialog that already holds kHanded and is on screen.
struct Editor : ::testing::Test {
    CDialRtfEditor dialog;
    Editor()
    {
        // The fixture does not own the reporter, so queued answers are dropped here and the single
        // answer is set to no.
        TestReporter().answers.clear();
        TestReporter().answer = false;
        dialog.SetTextHandle(Bytes(kHanded));
        dialog.show();
        // An ASSERT_ macro cannot be used in a constructor because it returns from the function,
        // hence EXPECT_.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // Goes through key events, so the control sees a user's edit. The caret is moved first,
    // because otherwise the text would land wherever the last step left it.
    void TypeAtEnd(const char* text)
    {
        dialog.Control()->moveCursor(QTextCursor::End);
        QTest::keyClicks(dialog.Control(), text);
    }
    // Counts only messages flagged as questions. It covers all that the reporter holds, so a test
    // that wants one step's count clears the messages before it.
    std::size_t Questions() const
    {
        std::size_t n = 0;
        for (const ReportedMessage& m : TestReporter().messages)
            n += m.question ? 1 : 0;
        return n;
    }
};

TEST_F(Editor, TheTextShowsWithItsFormats)
{
    // The blank after \b only ends the control word, while the three after the brace are text. The
    // closing \par adds no line.
    EXPECT_EQ(dialog.Control()->toPlainText(), "Hello   world");
    dialog.Control()->moveCursor(QTextCursor::Start);
    // One step right puts the caret behind the H, inside the bold run.
    dialog.Control()->moveCursor(QTextCursor::Right);
    EXPECT_TRUE(dialog.Control()->IsCommandChecked(TerCommand::Bold));
    EXPECT_FALSE(dialog.Control()->IsModified());
}

TEST_F(Editor, CancelWithoutEditsGivesTheSameBytesSilently)
{
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Questions(), 0u);
    // Compared byte for byte: kHanded would differ if the editor had written it anew.
    EXPECT_EQ(dialog.GetTextHandle(), Bytes(kHanded));
    EXPECT_FALSE(dialog.IsAccepted());
}

TEST_F(Editor, CancelAfterAnEditAsksAndTakesTheTextOnYes)
{
    struct Case {
        bool yes;
        std::string text;
    };
    for (const Case& k : {Case{false, "Hello   world"}, Case{true, "Hello   world again"}}) {
        // The second pass needs the handed text again, as the first one closed the dialog after an
        // edit.
        dialog.SetTextHandle(Bytes(kHanded));
        dialog.show();
        TypeAtEnd(" again");
        // Makes messages[0] below the question of this pass.
        TestReporter().messages.clear();
        TestReporter().answers = {k.yes};
        QTest::keyClick(&dialog, Qt::Key_Escape);
        ASSERT_EQ(Questions(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, 63979);
        EXPECT_EQ(TestReporter().messages[0].text, "Do you confirm the modifications?");
        const std::vector<uint8_t> back = dialog.GetTextHandle();
        EXPECT_EQ(Joined(back), k.text);
        if (!k.yes) {
            // After a no the very bytes must return, not just the same text. After a yes only the
            // text is compared, since the block is rewritten.
            EXPECT_EQ(back, Bytes(kHanded));
        }
        EXPECT_EQ(dialog.IsAccepted(), k.yes);
    }
}

TEST(EditorHandOver, AttachEmptiesTheCallersBlockAndDetachReplacesIt)
{
    CDialRtfEditor dialog;
    std::vector<uint8_t> mine = Bytes(kHanded);
    dialog.AttachText(mine);
    EXPECT_TRUE(mine.empty());
    EXPECT_EQ(dialog.Control()->toPlainText(), "Hello   world");
    // Old content in the block shows that DetachText replaces it and does not append.
    mine = Bytes("old");
    dialog.DetachText(mine);
    EXPECT_EQ(mine, Bytes(kHanded));
}

TEST_F(Editor, EnterActsAsCancelAndNeverTakesTheTextUnasked)
{
    TypeAtEnd("!");
    // The key is sent from the combo, because Return in the text control would be typing.
    dialog.ZoomCombo()->setFocus();
    TestReporter().answers = {false};
    QTest::keyClick(dialog.ZoomCombo(), Qt::Key_Return);
    if (dialog.isVisible())
        dialog.accept();  // what the Enter key of the dialog runs
    EXPECT_FALSE(dialog.isVisible());
    // One question whichever way the dialog closed: by the key press or by the direct accept().
    EXPECT_EQ(Questions(), 1u);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.GetTextHandle(), Bytes(kHanded));
}

TEST_F(Editor, MenuOkGivesTheEditedTextOrTheHandedBytesWithoutAQuestion)
{
    dialog.MenuAction(CDialRtfEditor::kMenuOk)->trigger();
    EXPECT_EQ(dialog.GetTextHandle(), Bytes(kHanded)) << "unedited";
    EXPECT_TRUE(dialog.IsAccepted());

    dialog.SetTextHandle(Bytes(kHanded));
    dialog.show();
    TypeAtEnd(" more");
    dialog.MenuAction(CDialRtfEditor::kMenuOk)->trigger();
    EXPECT_EQ(Questions(), 0u);
    const std::vector<uint8_t> back = dialog.GetTextHandle();
    EXPECT_EQ(Joined(back), "Hello   world more");
    // Its first word keeps its weight.
    EXPECT_TRUE(ReadRichText(back)->paragraphs.at(0).runs.at(0).bold);
}

TEST_F(Editor, EndOfFileOnlyMovesTheCaret)
{
    TypeAtEnd("x");
    // Away from the end, so that the command has a caret to move.
    dialog.Control()->moveCursor(QTextCursor::Start);
    dialog.MenuAction(53613)->trigger();
    EXPECT_EQ(dialog.Control()->textCursor().position(), dialog.Control()->toPlainText().size());
    EXPECT_TRUE(dialog.Control()->IsModified());
    dialog.MenuAction(CDialRtfEditor::kMenuCancel)->trigger();
    EXPECT_FALSE(dialog.isVisible());
    // Unlike Escape after an edit, the menu's cancel drops the typed x without asking.
    EXPECT_EQ(Questions(), 0u);
    EXPECT_EQ(dialog.GetTextHandle(), Bytes(kHanded));
}

TEST_F(Editor, MenuCommandsRunWhenTheControlCanAndShowTheirState)
{
    dialog.Control()->selectAll();
    dialog.MenuAction(53657)->trigger();  // Center
    dialog.MenuAction(53650)->trigger();  // Italic
    QMenu* font = nullptr;
    for (QAction* a : dialog.MenuBar()->actions())
        if (a->text() == "F&ont")
            font = a->menu();
    ASSERT_NE(font, nullptr);
    // Qt sends this signal before a menu opens; emitting it has the check marks brought up to date
    // without showing the menu.
    emit font->aboutToShow();
    EXPECT_TRUE(dialog.MenuAction(53650)->isChecked());
    dialog.MenuAction(CDialRtfEditor::kMenuOk)->trigger();
    const std::optional<RichTextDocument> doc = ReadRichText(dialog.GetTextHandle());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->paragraphs.at(0).align, RichTextAlign::Centre);
    EXPECT_TRUE(doc->paragraphs.at(0).runs.at(0).italic);

    // Codes the control does not carry out are refused and run nothing.
    CTer& ter = *dialog.Control();
    // Moving the caret also drops the selection made above, which the Copy check below relies on.
    ter.moveCursor(QTextCursor::End);
    const QString before = ter.toPlainText();
    EXPECT_FALSE(ter.IsCommandEnabled(694));
    EXPECT_EQ(ter.Command(694), 0);
    EXPECT_EQ(ter.Command(TerCommand::Copy), 0) << "nothing selected";
    EXPECT_EQ(ter.toPlainText(), before);
}

// Records the chunks written and the reads asked for.
class RecordingArchive : public ITerArchive {
public:
    explicit RecordingArchive(bool storing, std::vector<uint8_t> data = {})
        : m_storing(storing), m_data(std::move(data))
    {
    }
    bool IsStoring() const override { return m_storing; }
    void Write(const uint8_t* data, std::size_t size) override
    {
        chunks.push_back(size);
        m_data.insert(m_data.end(), data, data + size);
    }
    // Notes the size asked for, not the size delivered. With 20000 bytes held, reads of 4 and
    // 16384 leave 3612, so a further request for 16384 returns 3612.
    std::size_t Read(uint8_t* data, std::size_t size) override
    {
        chunks.push_back(size);
        // m_at grows by at most what is left, so this subtraction cannot wrap below zero.
        const std::size_t n = std::min(size, m_data.size() - m_at);
        std::memcpy(data, m_data.data() + m_at, n);
        m_at += n;
        return n;
    }
    const std::vector<uint8_t>& Data() const { return m_data; }
    std::vector<std::size_t> chunks;

private:
    bool m_storing;
    std::vector<uint8_t> m_data;
    std::size_t m_at = 0;
};

// Builds the expected archive: a four-byte size in the machine's byte order, then the body.
std::vector<uint8_t> Sized(uint32_t size, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out(4);
    std::memcpy(out.data(), &size, 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST(CTerSerialize, FortyThousandBytesGoInThreeChunks)
{
    CTer ter;
    // A document whose written form is 40000 bytes.
    RichTextDocument doc;
    doc.fonts = {"Arial"};
    doc.paragraphs.push_back({RichTextAlign::Left, {RichTextRun{"a"}}});
    // The written length without its single letter, so frame plus 40000 - frame letters gives
    // 40000 bytes. The ASSERT below confirms it.
    const std::size_t frame = WriteRichText(doc).size() - 1;
    doc.paragraphs[0].runs[0].text = std::string(40000 - frame, 'a');
    const std::vector<uint8_t> block = WriteRichText(doc);
    ASSERT_EQ(block.size(), 40000u);
    ter.SetText(block);
    ter.SetModified(true);
    RecordingArchive out(true);
    ter.Serialize(out);
    // The size goes first, then the block in pieces of at most 16384: 40000 - 2 * 16384 = 7232.
    EXPECT_EQ(out.chunks, (std::vector<std::size_t>{4, 16384, 16384, 7232}));
    EXPECT_EQ(out.Data(), Sized(40000, block));
    EXPECT_FALSE(ter.IsModified());

    CTer back;
    RecordingArchive in(false, out.Data());
    back.Serialize(in);
    EXPECT_EQ(in.chunks, (std::vector<std::size_t>{4, 16384, 16384, 7232}));
    back.GetText();
    EXPECT_EQ(back.LastText(), block);

    // A short read is the end of the archive.
    std::vector<uint8_t> cut = out.Data();
    // The size in front still says 40000 but only 19996 bytes follow, so the second chunk comes up
    // short.
    cut.resize(20000);
    RecordingArchive shortIn(false, cut);
    EXPECT_THROW(back.Serialize(shortIn), std::runtime_error);
}

TEST(CTerSerialize, AnEmptyBlockIsASizeOfZero)
{
    CTer ter;
    RecordingArchive in(false, Sized(0, {}));
    ter.Serialize(in);
    // Only the size is read; a size of zero causes no further read.
    EXPECT_EQ(in.chunks, (std::vector<std::size_t>{4}));
    EXPECT_TRUE(ter.toPlainText().isEmpty());
    // A damaged block is shown as its plain text.
    ter.SetText(Bytes("{\\rtf1 {\\b broken\\par"));
    EXPECT_EQ(ter.toPlainText(), "broken");
}

}  // namespace
