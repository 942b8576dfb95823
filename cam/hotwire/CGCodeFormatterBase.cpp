/*
 * Loads and saves the settings common to the dialects and builds the text of a G-code file in the
 * write state. Settings are read first, which also prepares the spacing strings that later words
 * and blocks insert. WriteHeaderBody then resets the block counter and the record of machine
 * values, after which moves add to both through Word and WriteBlock. Raw header and footer texts
 * bypass the numbering.
 */
#include "cam/hotwire/CGCodeFormatterBase.h"

#include "cam/hotwire/GCodeText.h"
#include "core/settings/IniFilePath.h"

void CGCodeFormatterBase::UpdateSpacing()
{
    // These strings are cached, so a change to one of the three switches shows in the output only
    // after this has run again.
    m_s = AddSpazio ? " " : "";
    m_t = AddSpazioDopoG ? " " : "";
    m_z = UsaGXX ? "0" : "";
}

void CGCodeFormatterBase::ReadBlockFormat(const IniFilePath& ini, const char* s)
{
    // SaveBlockFormat applies the reverse conversion, so the two calls must be changed together.
    Header = CrToLineBreaks(ini.IniReadString(s, "Header", ""));
    Footer = CrToLineBreaks(ini.IniReadString(s, "Footer", ""));
    AbilitaNumBlocchi = ini.IniReadInt(s, "AbilitaNumBlocchi", 0);
    NumBloccoIniziale = ini.IniReadInt(s, "NumBloccoIniziale", 100);
    NumBloccoPasso = ini.IniReadInt(s, "NumBloccoPasso", 5);
    AddSpazio = ini.IniReadInt(s, "AddSpazio", 0);
    AddSpazioDopoG = ini.IniReadInt(s, "AddSpazioDopoG", 0);
    UsaGXX = ini.IniReadInt(s, "UsaGXX", 0);
}

bool CGCodeFormatterBase::SaveBlockFormat(const IniFilePath& ini, const char* s) const
{
    bool ok = true;
    ok &= ini.IniWriteString(s, "Header", LineBreaksToCr(Header));
    ok &= ini.IniWriteString(s, "Footer", LineBreaksToCr(Footer));
    ok &= ini.IniWriteInt(s, "AbilitaNumBlocchi", AbilitaNumBlocchi);
    ok &= ini.IniWriteInt(s, "NumBloccoIniziale", NumBloccoIniziale);
    ok &= ini.IniWriteInt(s, "NumBloccoPasso", NumBloccoPasso);
    ok &= ini.IniWriteInt(s, "AddSpazio", AddSpazio);
    ok &= ini.IniWriteInt(s, "AddSpazioDopoG", AddSpazioDopoG);
    ok &= ini.IniWriteInt(s, "UsaGXX", UsaGXX);
    return ok;
}

void CGCodeFormatterBase::ReadCommon(const IniFilePath& ini, const char* s)
{
    ReadBlockFormat(ini, s);
    UsaUnSoloF = ini.IniReadInt(s, "UsaUnSoloF", 1);
    NomeFiloOn = ini.IniReadString(s, "NomeFiloOn", "M3");
    NomeFiloOff = ini.IniReadString(s, "NomeFiloOff", "M5");
    AddCommenti = ini.IniReadInt(s, "AddCommenti", 0);
    PrefissoCommento = ini.IniReadString(s, "PrefissoCommento", ";");
    // ReadBlockFormat does not rebuild the spacing strings, so a dialect that calls it alone has
    // to call UpdateSpacing itself.
    UpdateSpacing();
}

bool CGCodeFormatterBase::SaveCommon(const IniFilePath& ini, const char* s,
                                     const std::function<bool()>& inPlaceOfOneF) const
{
    bool ok = SaveBlockFormat(ini, s);
    // The callback runs at this point to keep the key order of the section, and its result counts
    // towards the return value.
    if (inPlaceOfOneF)
        ok &= inPlaceOfOneF();
    else
        ok &= ini.IniWriteInt(s, "UsaUnSoloF", UsaUnSoloF);
    ok &= ini.IniWriteString(s, "NomeFiloOn", NomeFiloOn);
    ok &= ini.IniWriteString(s, "NomeFiloOff", NomeFiloOff);
    ok &= ini.IniWriteInt(s, "AddCommenti", AddCommenti);
    ok &= ini.IniWriteString(s, "PrefissoCommento", PrefissoCommento);
    return ok;
}

void CGCodeFormatterBase::WriteBlock(GCodeWriteState& w, const std::string& text) const
{
    // Minus zeros are removed at the same number of decimals that Word prints with.
    const std::string body = RemoveNegativeZero(text, w.settings.Decimals());
    // With a start of 100 and a step of 5 the blocks become N100, N105, N110. The counter is
    // widened before the multiplication so that the product cannot overflow an int.
    if (AbilitaNumBlocchi)
        w.text += "N" + m_s + std::to_string(static_cast<long long>(w.counter) * NumBloccoPasso + NumBloccoIniziale) +
                  m_t + body;
    else
        w.text += body;
    w.text += "\n";
    // The counter advances even when numbering is off.
    ++w.counter;
}

void CGCodeFormatterBase::WriteWire(GCodeWriteState& w, bool on) const
{
    WriteBlock(w, on ? NomeFiloOn : NomeFiloOff);
}

void CGCodeFormatterBase::WriteRawText(GCodeWriteState& w, const std::string& text)
{
    std::string raw;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the CR of a CR LF pair is dropped, so "A\r\nB" ends up as "A\nB\n"; a lone CR
        // stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        raw += text[i];
    }
    // Without a closing line break the next block would continue on the last raw line. Empty text
    // adds nothing.
    if (!raw.empty() && raw.back() != '\n')
        raw += "\n";
    w.text += raw;
}

void CGCodeFormatterBase::WriteHeaderBody(GCodeWriteState& w, double speed) const
{
    // Both resets must come before the first block and the first recorded value, so that the first
    // block gets NumBloccoIniziale and no values of an earlier write remain.
    w.counter = 0;
    w.program.Clear(w.settings.MMPerUnit());
    if (!Header.empty())
        WriteRawText(w, Header);
    WriteBlock(w, (w.settings.IsInch() ? "G20" : "G21") + m_s + m_t);
    WriteBlock(w, "G17" + m_s + m_t);
    WriteBlock(w, "G90" + m_s + m_t);
    WriteComment(w, "End Header section");
    if (UsaUnSoloF) {
        // F is written without Word, so its value has to be recorded separately for the program
        // check.
        w.program.Add(MachineValueKind::Feed, "F", speed);
        WriteBlock(w, "F" + m_s + FormatFixed(speed, w.settings.Decimals()));
    }
}

void CGCodeFormatterBase::WriteFooter(GCodeWriteState& w) const
{
    // An empty footer also leaves out the two section comments.
    if (Footer.empty())
        return;
    WriteComment(w, "Begin Footer section");
    WriteRawText(w, Footer);
    WriteComment(w, "End Footer section");
}

std::string CGCodeFormatterBase::Word(GCodeWriteState& w, const std::string& name, double value,
                                      MachineValueKind kind) const
{
    // The record keeps the full value and the text the rounded one. With AddSpazio alone and three
    // decimals, X at 12.5 gives " X 12.500".
    w.program.Add(kind, name, value);
    return m_t + m_s + name + m_s + FormatFixed(value, w.settings.Decimals());
}
