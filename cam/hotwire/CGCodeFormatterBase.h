#pragma once
// What the four-axis, two-axis and tangential G-code dialects share: the spacing,
// numbering, wire, comment and one-F settings, numbered block lines, the header's
// unit blocks and the raw header and footer texts. The settings are loaded by
// each dialect's FromStore (construction reads nothing); writing reads only the
// dialect's members and the write state.

#include "cam/hotwire/GCodeDialect.h"

#include <functional>
#include <string>

class IniFilePath;

class CGCodeFormatterBase : public CGCodeDialect {
public:
    // Rebuilds the spacing strings from the three switches.
    void UpdateSpacing();

    void WriteBlock(GCodeWriteState& w, const std::string& text) const override;
    void WriteWire(GCodeWriteState& w, bool on) const override;
    void WriteFooter(GCodeWriteState& w) const override;

    int AddSpazio = 0;
    int AddSpazioDopoG = 0;
    int UsaGXX = 0;
    std::string NomeFiloOff = "M5";
    std::string NomeFiloOn = "M3";
    int UsaUnSoloF = 1;
    int AddCommenti = 0;
    std::string PrefissoCommento = ";";
    std::string Footer;  // line breaks as CR LF
    std::string Header;
    int AbilitaNumBlocchi = 0;
    int NumBloccoIniziale = 100;
    int NumBloccoPasso = 5;

protected:
    void ReadCommon(const IniFilePath& ini, const char* section);
    // The header and footer texts, numbering and spacing keys alone (the first
    // ones of every dialect's section).
    void ReadBlockFormat(const IniFilePath& ini, const char* section);
    bool SaveBlockFormat(const IniFilePath& ini, const char* section) const;
    // A dialect without the one-F switch passes the writer of its own keys, which
    // then stand where the switch would.
    bool SaveCommon(const IniFilePath& ini, const char* section,
                    const std::function<bool()>& inPlaceOfOneF = nullptr) const;
    // Header text, the unit, plane and absolute blocks, "End Header section" and,
    // with one F only, the F block of speed (output units per minute).
    void WriteHeaderBody(GCodeWriteState& w, double speed) const;
    // A text typed with line breaks, as raw lines of the file (not numbered).
    static void WriteRawText(GCodeWriteState& w, const std::string& text);
    // The axis or F word of a block; its number is recorded as kind.
    std::string Word(GCodeWriteState& w, const std::string& name, double value, MachineValueKind kind) const;
    // "G" and the motion number, two digits when asked.
    std::string Motion(char number) const { return "G" + m_z + number; }

    std::string m_s, m_t, m_z;
};
