#pragma once
// The program's own style tables: the line patterns, hatch styles, text styles and
// dimension styles the user keeps as files in the style folders of the documents
// folder. Drawings take styles from them; the start-up fills them.

#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"

#include <filesystem>

struct ProgramStyleTables {
    CLinePatternTable linePatterns;
    CHatchStyleTable hatchStyles;
    CTextStyleTable textStyles;
    CDimensionStyleTable dimensionStyles;
};

// The folders the tables are kept in, one per table.
struct ProgramStyleFolders {
    std::filesystem::path linePatterns;
    std::filesystem::path hatchStyles;
    std::filesystem::path textStyles;
    std::filesystem::path dimensionStyles;
};

ProgramStyleTables& GetProgramStyleTables();

// Which tables found their folder.
struct ProgramStyleLoad {
    bool linePatterns = false;
    bool hatchStyles = false;
    bool textStyles = false;
    bool dimensionStyles = false;
};

// Each table is replaced by the files of its folder; a table whose folder does not
// exist stays as it was, and a file that does not read is left out (with its message).
ProgramStyleLoad LoadProgramStyleTables(ProgramStyleTables& tables, const ProgramStyleFolders& folders);
