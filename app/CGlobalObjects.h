#pragma once
// The objects that live for the whole run of the main program. main makes the
// one holder before the application object and it goes after it; members are
// destroyed in the reverse order of their construction. Most start empty and are
// filled by the start-up.

#include "ui/framework/ProgramFonts.h"

#include <array>
#include <list>
#include <string>

struct ProgramFolders {
    std::string documents;
    std::string data;
    std::string shared;
    std::string installation;
    std::string temp;
    std::string macro;
    std::string userCommands;
    std::string htmlHelp;
    std::string linePatterns;
    std::string hatchStyles;
    std::string textStyles;
    std::string dimensionStyles;
    std::string symbols;
    std::string templates;
    std::string partLib;
    std::string raster;
    std::string samplesParts;
    std::string samplesAlongVector;
    std::string parts3D;
};

class CGlobalObjects {
public:
    // Captions of the style choices: "ByLayer", "ByBlock", "ByBoundary",
    // "No Style", "None", "Background color", loaded at start-up.
    static constexpr std::size_t kStyleCaptionCount = 6;

    // Becomes the holder that GetGlobalObjects returns; only one may exist.
    CGlobalObjects();
    ~CGlobalObjects();

    CGlobalObjects(const CGlobalObjects&) = delete;
    CGlobalObjects& operator=(const CGlobalObjects&) = delete;

    ProgramFolders m_folders;
    std::string m_helpContextFile;  // "cshelp.txt", "cshelp_it.txt", ...
    std::string m_helpFile;
    std::string m_dateFormat;    // strftime format of the interface language
    std::string m_programTitle;  // name and version as written into drawing files
    std::array<std::string, kStyleCaptionCount> m_styleCaptions;
    std::list<std::string> m_errorLog;  // the in-memory error log lines
    CProgramFonts m_programFonts;
};

// The holder made in main; null before it exists and after it is gone.
CGlobalObjects* GetGlobalObjects();
