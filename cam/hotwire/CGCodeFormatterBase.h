#pragma once
// What the four-axis, two-axis and tangential G-code formatters share: the spacing,
// numbering, wire, comment and one-F settings, numbered block lines, the header's
// unit blocks and the raw header and footer texts.

#include "cam/hotwire/MachineProgramCheck.h"

#include <string>

class IniFilePath;

class CGCodeFormatterBase {
public:
    virtual ~CGCodeFormatterBase() = default;

    // Rebuilds the spacing strings from the three switches.
    void UpdateSpacing();

    // One numbered block line (negative zero removed); the counter always advances.
    virtual void WriteBlock(std::string& file, const std::string& text);
    virtual void WriteComment(std::string& file, const std::string& text) = 0;
    void WriteFooter(std::string& file);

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

    // Every number the blocks since the header carry, for the check before the
    // file is written (CheckMachineProgram).
    const MachineProgram& Program() const { return m_program; }
    // A number that a comment carries to the machine's programs (a "param, " value).
    void RecordParameter(const std::string& name, double value)
    {
        m_program.Add(MachineValueKind::Length, name, value);
    }

protected:
    void ReadCommon(const IniFilePath& ini, const char* section);
    bool SaveCommon(const IniFilePath& ini, const char* section) const;
    // Header text, the unit, plane and absolute blocks, "End Header section" and,
    // with one F only, the F block of speed (output units per minute).
    void WriteHeaderBody(std::string& file, double speed);
    // A text typed with line breaks, as raw lines of the file (not numbered).
    static void WriteRawText(std::string& file, const std::string& text);
    // The axis or F word of a block; its number is recorded as kind.
    std::string Word(const std::string& name, double value, MachineValueKind kind);

    int m_counter = 0;
    bool m_fWritten = false;
    std::string m_s, m_t, m_z;
    MachineProgram m_program;
};
