#pragma once
// The program-wide marker catalogue: the symbols that the CAD views draw for
// snap kinds, the ortho, polar and radial glyphs and the coordinate origin,
// read at start-up from the marker drawing, one layer per symbol name.

#include <filesystem>
#include <vector>

class CQVKCurves;

inline constexpr const char* kMarkerFileName = "OSMarkers.dxf";

CQVKCurves& MarkerCatalogue();
// Reads the first of the files that exists; false (catalogue empty) when none reads.
bool LoadMarkerCatalogue(const std::vector<std::filesystem::path>& candidates);
