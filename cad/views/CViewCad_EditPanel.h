#pragma once
// The command-line pane under a CAD view: the prompts and what the user types.
// The text up to the end of the last prompt is protected: backspace never eats it.

#include <QPlainTextEdit>

#include <functional>
#include <string>

class CViewCad_EditPanel : public QPlainTextEdit {
public:
    static constexpr const char* kCommandPrompt = "Command: ";

    explicit CViewCad_EditPanel(QWidget* parent = nullptr);

    std::string GetText() const;
    // Replaces the whole text; the protected part shrinks to fit.
    void SetText(const std::string& text);
    // Starts a new line with the prompt, which becomes protected.
    void ShowPrompt(const std::string& prompt);
    // Drops the last character typed after the prompt; false when there is none.
    bool ProtectedBackspace();
    void Append(const std::string& text);
    void MoveCaretToEnd();
    std::size_t ProtectedLength() const { return m_protected; }

    // Called with each line the user ends with Enter (without the prompt).
    std::function<void(const std::string& line)> onLine;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::size_t m_protected = 0;
};
