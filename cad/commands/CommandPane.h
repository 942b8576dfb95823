#pragma once
// The text of a CAD view's command line: the running log of prompts,
// messages and typed entries, of which the user's entry is the part of the
// last line after its prompt. The window that shows it is told of every
// change and hands typing, edits and backspace back here, so that typing
// always appends and nothing eats into a prompt.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class COpzioni;

// How the pane looks, from the program's options.
struct CommandPaneAppearance {
    uint32_t textColour = 0x00FFFF00u;  // 0x00BBGGRR
    uint32_t backgroundColour = 0u;
    std::string fontFace = "Courier";
    bool bold = false;
    bool italic = false;
    int32_t height = 16;  // logical font height

    static CommandPaneAppearance FromOptions(const COpzioni& options);
};

class CCommandPane {
public:
    using TextSink = std::function<void(const std::string& text)>;

    static constexpr const char* kDefaultPrompt = "Command: ";
    // The text is cut only at a line break at or after this position.
    static constexpr std::size_t kTrimSearchStart = 50;

    // Told of every change of the whole text.
    void SetTextSink(TextSink sink) { m_sink = std::move(sink); }

    // Shows "Command: " (the window's first update).
    void OnInitialUpdate();
    bool IsInitialised() const { return m_initialised; }

    void SetText(const std::string& text);
    const std::string& GetText() const { return m_text; }
    // The text without trailing line breaks, after its last "\n".
    std::string GetLastLine() const;
    void NewLine();
    // A prompt or message on a new line; colon adds ": " when the text does
    // not end near a colon. Empty prints the default prompt unless the last
    // line is just that.
    void Print(const std::string& message, bool colon, std::size_t limit);
    void PrintString(int id, bool colon, std::size_t limit);
    void ReprintPrompt();
    // Types text after the prompt, as the user would.
    void InsertInputText(const std::string& text, std::size_t limit);
    // "Command: " on the new line when the text ends with a line break.
    void RestoreCommandPrompt();
    // The user's entry on the last line: after its last ":" (first ":" when
    // entries are taken whole), trimmed, upper-cased when the flag is on.
    std::string GetInputText() const;

    // The window's text was edited to text. Edits made with a mouse button
    // down are undone; otherwise the last character is upper-cased (when the
    // flag is on) and the text accepted.
    void OnTextEdited(const std::string& text, bool mouseButtonDown);
    // One typed character appended, as the window's edit would.
    void TypeChar(char c);
    // Backspace that never eats into the prompt; when the caret is not at
    // the end it only goes there (the window moves it on the next change).
    void Backspace(bool caretAtEnd);

    void SetUpperCase(bool on) { m_upperCase = on; }
    bool IsUpperCase() const { return m_upperCase; }
    // Multi-token mode (on at start): a typed line holds several tokens, upper-cased as
    // typed; off, the whole line is one answer as typed (a text). It is the upper-case flag.
    bool IsMultiToken() const { return m_upperCase; }
    // While a line of several tokens runs, the prompts of all but its last token go unprinted.
    void MutePrompts(bool on) { m_promptsMuted = on; }
    bool ArePromptsMuted() const { return m_promptsMuted; }
    const std::string& GetCurrentPrompt() const { return m_currentPrompt; }
    const std::string& GetDefaultPrompt() const { return m_defaultPrompt; }
    const std::string& GetLastAccepted() const { return m_lastAccepted; }

    // Cuts a text longer than limit at its first "\r\n" at or after
    // kTrimSearchStart, as often as needed; a text with no such break keeps
    // its last limit characters.
    static std::string TrimToLimit(std::string text, std::size_t limit);

private:
    std::string m_text;
    std::string m_currentPrompt;
    std::string m_defaultPrompt = kDefaultPrompt;
    std::string m_lastAccepted;
    bool m_initialised = false;
    bool m_upperCase = true;
    bool m_promptsMuted = false;
    TextSink m_sink;
};
