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
class DxfProgressSink;
class CDxfDrawing;
struct CDrawContext;
struct CPoint2D;

struct DxfExportOptions {
    // The DXF file whose blocks draw the arrowheads ("_" + arrowhead name).
    std::filesystem::path arrows_file;
    // Regions, dimensions and entities drawn with symbols along their line
    // go into anonymous blocks with an insert (or a DIMENSION) each;
    // without it their pieces go straight into the drawing.
    bool blocks = true;
    // Resolves the entities' line patterns and hatch styles and lays out
    // what has not been drawn yet; null: one made from the collection's
    // tables. An insert's export leaves its colour, pattern and weight as
    // the context's current ones.
    CDrawContext* context = nullptr;
    // Moves the progress window of the save and can stop it (the old file then stays).
    DxfProgressSink* progress = nullptr;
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

// One arrowhead as entities of the current block: the shape of its block in
// the arrowhead file, tip at the point, scaled by the size and turned to the
// angle (radians), in the colour. Kinds without a shape add nothing.
void ExportArrowheadToDxf(CDxfDrawing& dxf, int kind, const CPoint2D& tip, double angle, double size, int16_t colour);

// Writes the collection; false (the old file kept) when it cannot be written.
bool DxfExportCurves(const CQVKCurves& curves, const std::filesystem::path& file_name, const DxfExportOptions& options);
