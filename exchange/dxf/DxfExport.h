// Writing a curve collection as a DXF file: its line patterns, text styles,
// dimension styles and layers become table entries, its block definitions
// blocks, the arrowhead blocks come from a DXF file shipped with the program,
// and each entity becomes DXF entities (curved kinds other than lines,
// circles and arcs as polylines).
//
// Names that DXF cannot hold are cleaned in the file only: the collection
// keeps its own names. The file is written beside the target and put in
// place only when it is whole; on failure the old file stays.
#pragma once

#include <filesystem>
#include <string>

#include "exchange/dxf/DxfDatabase.h"

class CQVKCurves;
class CDimensionStyle;

struct DxfExportOptions {
    // The DXF file whose blocks draw the arrowheads ("_" + arrowhead name).
    std::filesystem::path arrows_file;
    // Regions go into anonymous blocks with an insert each.
    bool blocks = true;
};

// GetDataFolder() / "DimArrows.dxf".
std::filesystem::path DxfDefaultArrowsFile();

// Layer names: "*" and "|" become "-", blanks, "<", ">", "/", "\", ":", ";",
// "?", ",", "=" and "`" become "_".
std::string DxfCleanLayerName(const std::string& name);
// Block names: blanks, "<", ">", "/", "\", ":", ";", "?", "|", ",", "+", "'"
// and "." become "_".
std::string DxfCleanBlockName(const std::string& name);
// The DXF justification word of a text alignment code.
uint16_t DxfJustificationOfAlignment(int32_t code);
// The DXF dimension variables of a dimension style (DIMBLK left empty).
DxfDimVariables DxfDimVariablesOf(const CDimensionStyle& style);

// Writes the collection; false (the old file kept) when it cannot be written.
bool DxfExportCurves(const CQVKCurves& curves, const std::filesystem::path& file_name, const DxfExportOptions& options);
