/*
 * Keeps one catalogue, built on first use, and loads it from the first candidate that is a regular
 * file; if that load fails, later candidates are not tried.
 */
#include "ui/views/MarkerCatalogue.h"

#include "core/model/collection/CQVKCurves.h"

CQVKCurves& MarkerCatalogue()
{
    static CQVKCurves catalogue;
    return catalogue;
}

bool LoadMarkerCatalogue(const std::vector<std::filesystem::path>& candidates)
{
    for (const std::filesystem::path& file : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec))
            return MarkerCatalogue().LoadSymbolFile(file);
    }
    MarkerCatalogue().RemoveAllCurves();
    return false;
}
