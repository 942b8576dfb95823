#pragma once
// The command-line pane under a CAD view. It shows the text the command
// engine keeps and hands every key back to it, so that typing always appends
// and backspace never eats a prompt.

#include <QPlainTextEdit>

#include <functional>
#include <string>

class COpzioni;

class CViewCad_EditPanel : public QPlainTextEdit {
public:
    explicit CViewCad_EditPanel(QWidget* parent = nullptr);

    // The text as shown (line breaks as "\n").
    std::string GetText() const;
    // Shows text with the caret after its last character, scrolled into view.
    void SetText(const std::string& text);
    void MoveCaretToEnd();
    bool CaretAtEnd() const;
    // The options' background and text colours and font (styles 1 and 3 heavy,
    // 2 and 3 italic).
    void ApplyOptions(const COpzioni& options);

    // Receives each key: printable characters, '\b' backspace, '\r' Enter,
    // 27 Esc; caretAtEnd says where the caret stood.
    std::function<void(char32_t key, bool caretAtEnd)> onKey;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
