/*
 * Keeps a command line as one text: earlier output, the last prompt, then what the user is typing.
 * Edits rebuild the whole text and put the caret back at the end, so typed characters land there
 * wherever the caret stood. The end of the prompt is held in m_protected as a count of UTF-8
 * bytes, which is why it is compared with GetText and not with QString lengths.
 */
#include "cad/views/CViewCad_EditPanel.h"

#include <QKeyEvent>
#include <QTextCursor>

CViewCad_EditPanel::CViewCad_EditPanel(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName("CommandLine");
    setUndoRedoEnabled(false);
    ShowPrompt(kCommandPrompt);
}

std::string CViewCad_EditPanel::GetText() const
{
    return toPlainText().toStdString();
}

void CViewCad_EditPanel::SetText(const std::string& text)
{
    setPlainText(QString::fromStdString(text));
    const std::string now = GetText();
    // Keep the prompt protected only while the text still begins with it.
    if (m_protected > now.size())
        m_protected = now.size();
    MoveCaretToEnd();
}

void CViewCad_EditPanel::ShowPrompt(const std::string& prompt)
{
    std::string text = GetText();
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text += prompt;
    setPlainText(QString::fromStdString(text));
    // Measured on the text read back from the widget, the same form later calls compare with. In
    // an empty pane "Command: " gives 9.
    m_protected = GetText().size();
    MoveCaretToEnd();
}

bool CViewCad_EditPanel::ProtectedBackspace()
{
    std::string text = GetText();
    if (text.size() <= m_protected)
        return false;
    // Whole UTF-8 characters only.
    std::size_t cut = text.size() - 1;
    // Continuation bytes have the form 10xxxxxx. After a 9-byte prompt, a two-byte "é" makes 11
    // bytes: cut starts at 10, steps back to 9, and both bytes go.
    while (cut > m_protected && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.erase(cut);
    setPlainText(QString::fromStdString(text));
    MoveCaretToEnd();
    return true;
}

void CViewCad_EditPanel::Append(const std::string& text)
{
    setPlainText(QString::fromStdString(GetText() + text));
    MoveCaretToEnd();
}

void CViewCad_EditPanel::MoveCaretToEnd()
{
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CViewCad_EditPanel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Backspace: ProtectedBackspace(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // substr needs m_protected to be within the text, which SetText ensures by clamping it.
        const std::string line = GetText().substr(m_protected);
        if (onLine)
            onLine(line);
        else
            ShowPrompt(kCommandPrompt);
        return;
    }
    default: break;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint()) {
        Append(typed.toStdString());
        return;
    }
    // Caret moves stay, edits before the prompt do not happen.
    if (event->matches(QKeySequence::MoveToPreviousChar) || event->matches(QKeySequence::MoveToNextChar))
        QPlainTextEdit::keyPressEvent(event);
}
