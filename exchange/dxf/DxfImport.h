// Turning a DXF drawing database into the program's entities, styles, layers
// and block definitions.
//
// Names are resolved against the target collection's own tables, so its line
// patterns, text styles, dimension styles and layers are imported first (see
// CDxfDrawing); what the tables lack falls back to index 0, the first style
// or the defaults. A whole-file import fills a new collection and hands it
// over only when every step worked: the caller's drawing never sees half an
// import.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/dxf/DxfDatabase.h"
#include "exchange/dxf/DxfProgress.h"
#include "exchange/dxf/DxfText.h"

class CQVKCurves;
class CCadDrawing;
class CDimensionStyle;

// What a DIMENSION becomes, by its type (70). The bit of value 32 only marks
// a block that this dimension alone uses and is ignored; so is the bit of
// value 128 (text placed by the user) where only the radial rows know it.
// Angular dimensions between two lines (2) make nothing.
struct DxfDimensionPlan {
    int16_t kind = 0;  // entity kind: 17 linear, 19 ordinate, 20 angular, 21 radial
    int mode = 0;      // linear orientation: 1 horizontal, 2 vertical, 3 aligned, 4 rotated
    int axis = 0;      // ordinate: 1 X, 2 Y
    int diameter = 0;  // radial: 1 diameter, 0 radius
};
std::optional<DxfDimensionPlan> DxfClassifyDimension(int32_t type, double rotation_radians);

// Gives a dimension style the value of one DXF dimension variable, converted
// as the dimension-style import converts it. Strings: DIMPOST/DIMAPOST (3, 4)
// and the arrowheads DIMBLK, DIMBLK1, DIMBLK2 (5, 6, 7).
void DxfSetDimVariableReal(CDimensionStyle& style, int32_t code, double value);
void DxfSetDimVariableInt(CDimensionStyle& style, int32_t code, int32_t value);
void DxfSetDimVariableString(CDimensionStyle& style, int32_t code, const std::string& value);
void DxfSetDimVariables(CDimensionStyle& style, const DxfDimVariables& vars, int16_t dimclrd);
// The style a dimension is drawn with: the target's style of that name (else
// its first, else the defaults), then the dimension's own overrides.
CDimensionStyle DxfDimensionStyleFor(const DxfDatabase& db, const CQVKCurves& target, const DxfDimensionData& dim);

// Converts one entity into target; block definitions go to owner's block
// table (an insert's block is defined there at its first insert, nested
// blocks before the inserts that use them).
void DxfConvertEntity(DxfDatabase& db, CQVKCurves& target, CQVKCurves& owner, const DxfEntity& entity);
// Converts the model space in order. Sends percentages to progress; a stop
// asked through it ends the walk after the entity in hand, what was
// converted stays.
bool DxfConvertModelSpace(DxfDatabase& db, CQVKCurves& curves, DxfProgressSink* progress = nullptr);
bool DxfToCurves(DxfDatabase& db, CQVKCurves& curves, DxfProgressSink* progress = nullptr);

// The text of a file that does not read; a second line says what the
// reader expected and where (or that binary DXF is not read).
inline constexpr const char* kDxfLoadError = "Error while loading the DXF file!";

// The message after an open that passed entities over: how many, then one
// line per reason with its count (the unsupported kinds by name).
std::string DxfPassedOverText(const DxfPassedOver& passed);
// Shows it (a warning) when anything was passed over; the drawing opens.
void DxfReportPassedOver(const DxfPassedOver& passed);

// Reads a DXF file into a new collection: the tables and blocks first, then
// the entities. With existing and merge the new collection starts as a copy
// of existing and the file is merged into it; with existing and not merge only
// its units carry over. Null on failure, after "Error while loading the DXF
// file!" (and why) has been shown; existing is never changed. After a load
// that passed entities over, says so once.
std::unique_ptr<CQVKCurves> DxfImportDrawing(const std::filesystem::path& file_name, const CQVKCurves* existing,
                                             bool merge, DxfProgressSink* progress = nullptr);

// The drawing takes a DXF file: with replace a new collection keeps only the
// old units, otherwise the file is merged into the drawing's collection. On
// success the drawing and path name the file with the ".vk1" extension (a
// later save never writes over the DXF file), extents and limits cover what
// was read and nothing is unsaved; 1. A file that does not read, or a load
// that the progress sink stopped, leaves the drawing as it was; 0.
int LoadDxfFile(CCadDrawing& drawing, std::string& path, bool replace, DxfProgressSink* progress = nullptr);
