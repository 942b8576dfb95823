/*
 * Keeps one shared set of style tables and fills a given set from its folders, one table after the
 * other.
 */
#include "core/model/styles/ProgramStyleTables.h"

ProgramStyleTables& GetProgramStyleTables()
{
    // Built on the first call; every caller gets the same object.
    static ProgramStyleTables tables;
    return tables;
}

ProgramStyleLoad LoadProgramStyleTables(ProgramStyleTables& tables, const ProgramStyleFolders& folders)
{
    ProgramStyleLoad loaded;
    loaded.linePatterns = tables.linePatterns.LoadFolder(folders.linePatterns);
    loaded.hatchStyles = tables.hatchStyles.LoadFolder(folders.hatchStyles);
    loaded.textStyles = tables.textStyles.LoadFolder(folders.textStyles);
    loaded.dimensionStyles = tables.dimensionStyles.LoadFolder(folders.dimensionStyles);
    return loaded;
}
