/*
 * Shows the command line without editing it on a key press: keyPressEvent turns keys into
 * character codes and passes them to onKey. The new text comes back as a whole through SetText,
 * which puts the caret at its end. CaretAtEnd is therefore false at the next key only when the
 * user has moved the caret, and onKey's receiver is told so.
 */
#include "ui/views/CViewCad_EditPanel.h"

#include "core/settings/COpzioni.h"

#include <QKeyEvent>
#include <QTextCursor>

#include <algorithm>

namespace {
constexpr char32_t kBackspace = U'\b';
constexpr char32_t kEnter = U'\r';
constexpr char32_t kEscape = 27;
}  // namespace

CViewCad_EditPanel::CViewCad_EditPanel(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName("CommandLine");
    setUndoRedoEnabled(false);
}

std::string CViewCad_EditPanel::GetText() const
{
    return toPlainText().toStdString();
}

void CViewCad_EditPanel::SetText(const std::string& text)
{
    // The engine keeps Windows line breaks; the widget shows one break each.
    QString shown = QString::fromStdString(text);
    // The pair goes first: with '\r' replaced first, "a\r\nb" would show two breaks instead of
    // one.
    shown.replace("\r\n", "\n");
    shown.replace('\r', '\n');
    // Equal text is not set again, but the caret still goes to the end.
    if (shown != toPlainText())
        setPlainText(shown);
    MoveCaretToEnd();
}

void CViewCad_EditPanel::MoveCaretToEnd()
{
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool CViewCad_EditPanel::CaretAtEnd() const
{
    return textCursor().atEnd();
}

void CViewCad_EditPanel::keyPressEvent(QKeyEvent* event)
{
    // Read before any send, because the callback may call SetText and so move the caret.
    const bool atEnd = CaretAtEnd();
    const auto send = [&](char32_t key) {
        if (onKey)
            onKey(key, atEnd);
    };
    switch (event->key()) {
    case Qt::Key_Backspace: send(kBackspace); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: send(kEnter); return;
    case Qt::Key_Escape: send(kEscape); return;
    default: break;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint()) {
        // One key press can carry several characters; each is sent alone, with the same atEnd.
        for (const char32_t c : typed.toUcs4())
            send(c);
        return;
    }
    // Caret moves only: the text is the engine's.
    if (event->matches(QKeySequence::MoveToPreviousChar) || event->matches(QKeySequence::MoveToNextChar) ||
        event->matches(QKeySequence::MoveToStartOfLine) || event->matches(QKeySequence::MoveToEndOfLine))
        QPlainTextEdit::keyPressEvent(event);
}

void CViewCad_EditPanel::ApplyOptions(const COpzioni& options)
{
    const auto colour = [](uint32_t rgb) {
        // Red is the low byte: 0x0000FF is pure red, 0xFF0000 pure blue.
        return QColor(static_cast<int>(rgb & 0xff), static_cast<int>((rgb >> 8) & 0xff),
                      static_cast<int>((rgb >> 16) & 0xff));
    };
    QPalette p = palette();
    p.setColor(QPalette::Base, colour(options.ColoreSfondoTestoEditViewCad));
    p.setColor(QPalette::Text, colour(options.ColoreTestoEditViewCad));
    setPalette(p);
    QFont f(QString::fromStdString(options.NomeFontEditView));
    // Qt refuses a pixel size of zero or less.
    f.setPixelSize(std::max(options.AltezzaTestoEditView, 1));
    f.setWeight(options.StileTestoEditView == 1 || options.StileTestoEditView == 3 ? QFont::ExtraBold : QFont::Normal);
    f.setItalic(options.StileTestoEditView == 2 || options.StileTestoEditView == 3);
    setFont(f);
}
