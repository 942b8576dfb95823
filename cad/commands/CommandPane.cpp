/*
 * Keeps the command line as one growing string whose last line holds a prompt and the entry typed
 * after it. Printing builds a new whole text, cuts it to the caller's limit and passes it to
 * SetText, which stores it and tells the sink. The current prompt is also kept apart from the
 * text, so that it can be printed again and Backspace knows where to stop. The entry itself is not
 * stored: GetInputText reads it out of the last line by its colon.
 */
#include "cad/commands/CommandPane.h"

#include "cad/commands/CommandStrings.h"
#include "core/settings/COpzioni.h"

#include <algorithm>

namespace {

char ToUpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trim(const std::string& s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

}  // namespace

CommandPaneAppearance CommandPaneAppearance::FromOptions(const COpzioni& options)
{
    CommandPaneAppearance a;
    a.textColour = options.ColoreTestoEditViewCad;
    a.backgroundColour = options.ColoreSfondoTestoEditViewCad;
    a.fontFace = options.NomeFontEditView;
    // The style is one number: 1 is bold, 2 italic, 3 both, and other values leave both off.
    a.bold = options.StileTestoEditView == 1 || options.StileTestoEditView == 3;
    a.italic = options.StileTestoEditView == 2 || options.StileTestoEditView == 3;
    a.height = options.AltezzaTestoEditView;
    return a;
}

void CCommandPane::OnInitialUpdate()
{
    m_defaultPrompt = kDefaultPrompt;
    SetText(m_defaultPrompt);
    m_initialised = true;
}

void CCommandPane::SetText(const std::string& text)
{
    m_text = text;
    if (m_sink)
        m_sink(m_text);
}

std::string CCommandPane::GetLastLine() const
{
    std::string t = m_text;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
        t.pop_back();
    const std::size_t nl = t.rfind('\n');
    if (nl != std::string::npos && nl > 0)
        t = t.substr(nl + 1);
    return t;
}

void CCommandPane::NewLine()
{
    SetText(m_text + "\r\n");
}

std::string CCommandPane::TrimToLimit(std::string text, std::size_t limit)
{
    // Each pass drops at least kTrimSearchStart characters, so the loop ends. The kept text begins
    // with the "\r\n" it was cut at, which the next search starts beyond.
    while (text.size() > limit) {
        const std::size_t f = text.find("\r\n", kTrimSearchStart);
        if (f == std::string::npos || f == 0) {
            // One very long line: keep its end, where the entry is typed.
            text = text.substr(text.size() - limit);
            break;
        }
        text = text.substr(f);
    }
    return text;
}

void CCommandPane::Print(const std::string& message, bool colon, std::size_t limit)
{
    const std::size_t n = GetLastLine().size();
    if (message.empty()) {
        if (n == m_defaultPrompt.size())
            return;
        m_currentPrompt.clear();
    } else {
        m_currentPrompt = message;
    }
    std::string t = m_text;
    if (t.empty() || t.back() != '\n')
        t += "\r\n";
    t += message.empty() ? m_defaultPrompt : message;
    if (colon) {
        const std::size_t c = t.rfind(':');
        // "Name: " has its colon two from the end and gets no second one. An added ": " goes into
        // m_currentPrompt too, because ReprintPrompt prints without the colon flag and Backspace
        // measures the prompt by its length.
        if (c == std::string::npos || c + 2 < t.size()) {
            t += ": ";
            if (!m_currentPrompt.empty())
                m_currentPrompt += ": ";
        }
    }
    SetText(TrimToLimit(std::move(t), limit));
}

void CCommandPane::PrintString(int id, bool colon, std::size_t limit)
{
    Print(LoadCommandString(id), colon, limit);
}

void CCommandPane::ReprintPrompt()
{
    Print(m_currentPrompt, false, 1000);
}

void CCommandPane::InsertInputText(const std::string& text, std::size_t limit)
{
    if (!text.empty())
        m_currentPrompt = text;
    std::string t = m_text;
    // After a line break there is no prompt to type behind, so the default one comes first.
    // RestoreCommandPrompt relies on this with an empty text.
    if (!t.empty() && t.back() == '\n')
        t += m_defaultPrompt;
    t += text;
    SetText(TrimToLimit(std::move(t), limit));
}

void CCommandPane::RestoreCommandPrompt()
{
    if (!m_text.empty() && m_text.back() == '\n')
        InsertInputText(std::string(), 1000);
}

std::string CCommandPane::GetInputText() const
{
    const std::string l = GetLastLine();
    if (l.empty())
        return {};
    // For the line "Text: a:b" the flag on gives "B", and the flag off gives "a:b".
    const std::size_t c = m_upperCase ? l.rfind(':') : l.find(':');
    if (c == std::string::npos || c == 0)
        return {};
    std::string entry = Trim(l.substr(c + 1));
    if (m_upperCase)
        std::transform(entry.begin(), entry.end(), entry.begin(), ToUpperAscii);
    if (entry.find('\r') != std::string::npos)
        return {};
    return entry;
}

void CCommandPane::OnTextEdited(const std::string& text, bool mouseButtonDown)
{
    if (mouseButtonDown) {
        SetText(m_lastAccepted);
        return;
    }
    std::string t = text;
    // back() below needs a character, so an emptied text is stored here, without telling the sink
    // or replacing m_lastAccepted.
    if (t.empty()) {
        m_text = t;
        return;
    }
    if (m_upperCase)
        t.back() = ToUpperAscii(t.back());
    SetText(t);
    m_lastAccepted = t;
}

void CCommandPane::TypeChar(char c)
{
    OnTextEdited(m_text + c, false);
}

void CCommandPane::Backspace(bool caretAtEnd)
{
    if (!caretAtEnd) {
        SetText(m_text);  // the window puts the caret back at the end
        return;
    }
    const std::size_t n = GetLastLine().size();
    // GetLastLine skips trailing breaks, so its length alone would let a backspace on a fresh line
    // eat the break.
    const bool endsInBreak = !m_text.empty() && (m_text.back() == '\n' || m_text.back() == '\r');
    if (n > m_currentPrompt.size() && n > m_defaultPrompt.size() && !endsInBreak) {
        std::string t = m_text;
        // One character, all its bytes.
        while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0u) == 0x80u)
            t.pop_back();
        // The loop stopped at the lead byte or a plain ASCII character, which goes now: of the
        // bytes C3 A9 it took A9, and this takes C3.
        if (!t.empty())
            t.pop_back();
        SetText(t);
        m_lastAccepted = t;
    }
}
