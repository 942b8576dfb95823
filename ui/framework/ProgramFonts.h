#pragma once
// The program's own TrueType faces (dimension texts, tolerance symbols), offered to
// the running program from first use until exit.

#include <array>
#include <filesystem>
#include <vector>

class CProgramFonts {
public:
    static constexpr std::array<const char*, 3> kFontFiles = {"OmbrixT.ttf", "OmbrixTS.ttf", "OmbrixTSB.ttf"};

    // programFolder holds the "Fonts" subfolder; empty: the folder of the running program.
    explicit CProgramFonts(std::filesystem::path programFolder = {});
    ~CProgramFonts();

    CProgramFonts(const CProgramFonts&) = delete;
    CProgramFonts& operator=(const CProgramFonts&) = delete;

    // Adds the font files once; files that are missing or unreadable are skipped.
    // Needs the GUI application; before it exists nothing happens.
    void Install();
    // Takes the fonts away again when they were installed (also done at destruction).
    void Remove();

    bool IsInstalled() const { return m_installed; }
    // Font database ids of the files that were added.
    const std::vector<int>& GetFontIds() const { return m_fontIds; }

private:
    std::filesystem::path m_programFolder;
    std::vector<int> m_fontIds;
    bool m_installed = false;
};

// The faces the dialogs draw symbols with (the tolerance symbols among them),
// from the folder of the running program, installed by the first dialog that
// needs them.
CProgramFonts& GetProgramFonts();
